// PngDecoder.h: PNG files decoded straight into an ARGB8888 surface (one allocation a picture;
// the game's 8-bit RGBA art inflated by libdeflate, two to three times zlib's speed), and
// frames written as PNG files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace eng {

class PngDecoder {
public:
    // An ARGB8888 surface from the bytes of a PNG file already in memory, or null when they
    // are not a PNG this can read (the caller may then try the general image loader). Safe
    // on a worker thread.
    static SDL_Surface* decode(const uint8_t* data, size_t size);
    // The same through libpng alone, whatever the file (decode's reference in tests).
    static SDL_Surface* decodeGeneral(const uint8_t* data, size_t size);
    // Writes ARGB8888 pixels (rows top to bottom, pitch in bytes) as a PNG file.
    static bool write(const std::string& path, const void* argb, int w, int h, int pitch);
    // Pictures wider or higher than this are refused.
    static constexpr int kMaxSide = 16384;
};

}  // namespace eng

// PngDecoder.h: PNG files decoded straight into an ARGB8888 surface (one allocation a picture;
// the game's 8-bit RGBA art inflated by libdeflate, two to three times zlib's speed), and
// frames written as PNG files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // The chunks of a file the fast readers take: well-formed, 8-bit RGBA, non-interlaced,
    // without colour-space chunks (those make libpng convert the pixels) or critical chunks
    // unknown here. w and h are the header's; idat gets each image data chunk (offset of its
    // body, its length) and returns false to stop there. True when the walk stopped so or
    // reached IEND after some image data.
    static bool walkChunks(const uint8_t* data, size_t size, uint32_t& w, uint32_t& h,
                           const std::function<bool(size_t, uint32_t)>& idat);
    // One RGBA row of stride bytes unfiltered in place with its filter byte; up is the row
    // above, unfiltered (zeros for the first). False for a filter PNG does not have.
    static bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* up, size_t stride);
};

}  // namespace eng

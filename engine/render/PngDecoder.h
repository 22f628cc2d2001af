// PngDecoder.h: PNG files decoded straight into an ARGB8888 surface (one allocation a picture).
#pragma once
#include <string>

struct SDL_Surface;

namespace eng {

class PngDecoder {
public:
    // An ARGB8888 surface, or null when the file is not a PNG this can read (the caller may
    // then try the general image loader). Safe on a worker thread.
    static SDL_Surface* decode(const std::string& path);
    // Pictures wider or higher than this are refused.
    static constexpr int kMaxSide = 16384;
};

}  // namespace eng

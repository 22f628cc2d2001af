// Resample.cpp: a whole surface through the row-at-a-time area resampler.
#include "engine/render/Resample.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/render/AreaResampler.h"

namespace eng {

int resampledLength(int n, float scale) {
    // Halves round away from zero, so 5 pixels at 0.5 give 3; 3 pixels at 0.1 round to 0 and are
    // raised to 1.
    return std::max(1, static_cast<int>(std::lround(n * static_cast<double>(scale))));
}

SDL_Surface* resampleArea(SDL_Surface* src, int w, int h) {
    if (!src || w <= 0 || h <= 0 || src->w <= 0 || src->h <= 0) return nullptr;
    // Rows are read straight from src->pixels as 32-bit values, so another format or a surface
    // that needs locking is refused.
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(src)) return nullptr;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    AreaResampler rs(src->w, src->h, w, h);
    auto put = [dst](int y, const uint32_t* px) {
        // Rows start pitch bytes apart, which may exceed w * 4, so only the pixels are copied.
        std::memcpy(static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch, px, size_t(dst->w) * 4);
    };
    for (int y = 0; y < src->h && !rs.done(); ++y)
        rs.push(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch), put);
    return dst;
}

}  // namespace eng

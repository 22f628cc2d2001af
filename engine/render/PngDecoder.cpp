// PngDecoder.cpp: libpng's simplified reader and writer on B,G,R,A bytes, which is ARGB8888 in
// memory on a little-endian machine.
#include "engine/render/PngDecoder.h"

#include <SDL.h>
#include <png.h>

#include <cstring>

namespace eng {

SDL_Surface* PngDecoder::decode(const uint8_t* data, size_t size) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !data || size < 8) return nullptr;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return nullptr;
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        return nullptr;
    }
    img.format = PNG_FORMAT_BGRA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(img.width), static_cast<int>(img.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        png_image_free(&img);
        return nullptr;
    }
    if (!png_image_finish_read(&img, nullptr, s->pixels, s->pitch, nullptr)) {
        png_image_free(&img);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool PngDecoder::write(const std::string& path, const void* argb, int w, int h, int pitch) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !argb || w <= 0 || h <= 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_BGRA;
    const bool ok = png_image_write_to_file(&img, path.c_str(), 0, argb, pitch, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

}  // namespace eng

// ImageLibrary.h: SDL_image's loader, resolved when the first picture that is not a PNG is
// decoded (clue pictures and icons are WebP): the start (splash, PNG sheets) goes without it
// and its TIFF, JPEG and WebP libraries.
#pragma once
#include <SDL_image.h>

namespace eng {

struct ImageLibrary {
    decltype(&::IMG_Init) init = nullptr;
    decltype(&::IMG_Load_RW) loadRW = nullptr;

    // Loaded and initialised on the first call, from any thread; null (with a log line,
    // once) when SDL_image cannot be loaded.
    static const ImageLibrary* get();
};

}  // namespace eng

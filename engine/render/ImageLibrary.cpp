// ImageLibrary.cpp: SDL_image opened once.
#include "engine/render/ImageLibrary.h"

#include <cstdio>

#include "engine/services/SharedLibrary.h"

namespace eng {

// Opens SDL_image at run time inside a static initializer, which C++ runs once even when several
// threads arrive together, so later calls get the same function table, or the same null after a
// failure.
const ImageLibrary* ImageLibrary::get() {
    static ImageLibrary api;
    static const ImageLibrary* ready = []() -> const ImageLibrary* {
        static SharedLibrary lib;
        if (!lib.open({"libSDL2_image-2.0.so.0"}) || !lib.bind(api.init, "IMG_Init") ||
            !lib.bind(api.loadRW, "IMG_Load_RW")) {
            std::fprintf(stderr, "image: SDL_image unavailable (%s); PNG only\n", lib.error().c_str());
            return nullptr;
        }
        api.init(IMG_INIT_PNG | IMG_INIT_WEBP | IMG_INIT_JPG);
        return &api;
    }();
    return ready;
}

}  // namespace eng

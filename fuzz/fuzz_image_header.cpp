// fuzz_image_header.cpp: image headers, and decoding of whatever passes a small cap.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/ImageHeader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool init = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP | IMG_INIT_JPG);
        return true;
    }();
    (void)init;
    eng::ImageHeader h;
    const bool known = eng::readImageHeader(data, size, h);
    if (known && (h.width == 0 || h.height == 0)) fuzz::broken("a header of zero size was accepted");
    const std::string refusal = eng::imageRefusal(data, size, 256);
    if (!refusal.empty()) return 0;
    if (!known) fuzz::broken("an unreadable header passed the cap");
    // Under the cap, decoding what the header claims is bounded; the decoder must not crash.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr) {
        if (uint32_t(s->w) > 256 || uint32_t(s->h) > 256) fuzz::broken("decoded larger than the header claimed");
        SDL_FreeSurface(s);
    }
    return 0;
}

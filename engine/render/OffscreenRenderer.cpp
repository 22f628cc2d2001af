// OffscreenRenderer.cpp: SDL's software renderer drawing into an ARGB frame surface of ours.
#include "engine/render/OffscreenRenderer.h"

#include <SDL.h>

#include <cstdint>

namespace eng {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    if (!r->build(w, h)) return nullptr;
    return r;
}

bool OffscreenRenderer::build(int w, int h) {
    // The frame is the software renderer's own surface: SDL and SoftBlit both draw into it.
    SDL_Surface* s = nullptr;
    SDL_Renderer* r = nullptr;
    if (!makeSoftwareFrame(w, h, s, r)) return false;
    releaseFrame();
    surface_ = s;
    attach(r, w, h);
    return true;
}

bool OffscreenRenderer::resize(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    return build(w, h);
}

void OffscreenRenderer::releaseFrame() {
    // The renderer draws into the surface: it goes first.
    detach();
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

void OffscreenRenderer::touchFrame() {
    if (!surface_) return;
    auto* p = static_cast<volatile uint8_t*>(surface_->pixels);
    const size_t bytes = static_cast<size_t>(surface_->pitch) * surface_->h;
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 0;
}

OffscreenRenderer::~OffscreenRenderer() { releaseFrame(); }

}  // namespace eng

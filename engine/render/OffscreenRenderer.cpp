// OffscreenRenderer.cpp: SDL's software renderer drawing into an ARGB frame texture.
#include "engine/render/OffscreenRenderer.h"

#include <SDL.h>

namespace eng {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    if (!r->build(w, h)) return nullptr;
    return r;
}

bool OffscreenRenderer::build(int w, int h) {
    // Everything is drawn into the frame texture: the renderer's own surface is never seen.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return false;
    }
    SDL_Texture* frame = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!frame) {
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
        return false;
    }
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    releaseFrame();
    surface_ = s;
    frameTex_ = frame;
    attach(r, w, h);
    return true;
}

bool OffscreenRenderer::resize(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    return build(w, h);
}

void OffscreenRenderer::releaseFrame() {
    // The frame texture belongs to the renderer: it goes first.
    if (frameTex_) SDL_DestroyTexture(frameTex_);
    frameTex_ = nullptr;
    detach();
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

OffscreenRenderer::~OffscreenRenderer() { releaseFrame(); }

}  // namespace eng

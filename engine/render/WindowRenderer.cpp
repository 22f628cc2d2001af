// WindowRenderer.cpp: the frame texture keeps the picture, so an idle frame presents nothing new.
#include "engine/render/WindowRenderer.h"

#include <SDL.h>

#include <cmath>

namespace eng {

WindowRenderer* WindowRenderer::create(SDL_Window* window, bool forceSoftware) {
    SDL_Renderer* r = nullptr;
    bool software = forceSoftware;
    if (!forceSoftware)
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        software = true;
    }
    if (!r) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    auto* w = new WindowRenderer();
    w->window_ = window;
    w->software_ = software;
    w->attach(r, 0, 0);
    return w;
}

WindowRenderer::~WindowRenderer() {
    if (frame_tex_) SDL_DestroyTexture(frame_tex_);
    frame_tex_ = nullptr;
    detach();
}

bool WindowRenderer::layout(float aspect) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    if (ow <= 0 || oh <= 0 || aspect <= 0) return false;
    int w = ow, h = static_cast<int>(std::lround(ow / aspect));
    if (h > oh) {
        h = oh;
        w = static_cast<int>(std::lround(oh * aspect));
    }
    ow_ = ow, oh_ = oh;
    vx_ = (ow - w) / 2, vy_ = (oh - h) / 2;
    if (frame_tex_ && w == static_cast<int>(frame_.width) && h == static_cast<int>(frame_.height)) return false;
    SDL_SetRenderTarget(sdl_, nullptr);
    if (frame_tex_) SDL_DestroyTexture(frame_tex_);
    setFrameSizePx(w, h);
    frame_tex_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (frame_tex_) {
        SDL_SetTextureBlendMode(frame_tex_, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(sdl_, frame_tex_);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }
    return true;
}

void WindowRenderer::present() {
    if (!sdl_ || !frame_tex_) return;
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    SDL_Rect dst{vx_, vy_, static_cast<int>(frame_.width), static_cast<int>(frame_.height)};
    SDL_RenderCopy(sdl_, frame_tex_, nullptr, &dst);
    SDL_RenderPresent(sdl_);
    SDL_SetRenderTarget(sdl_, frame_tex_);
}

}  // namespace eng

// WindowRenderer.cpp: the frame texture keeps the picture, so an idle frame presents nothing new.
#include "engine/render/WindowRenderer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace eng {

bool WindowRenderer::directRenderingAvailable(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11) return true;
    // An X server without DRI (Xvfb, a remote display) leaves OpenGL to Mesa's software
    // rasterizer: tens of megabytes of compiler in the process to draw what SDL's own software
    // renderer draws as fast. SDL has libX11 loaded already; asking it loads nothing.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return true;
    using Query = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
    bool direct = !query;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int op = 0, ev = 0, err = 0;
        if (query && query(info.info.x11.display, name, &op, &ev, &err)) direct = true;
    }
    dlclose(x11);
    return direct;
#else
    return true;
#endif
}

WindowRenderer* WindowRenderer::create(SDL_Window* window, bool forceSoftware) {
    SDL_Renderer* r = nullptr;
    // A renderer named by SDL_RENDER_DRIVER is SDL's choice; otherwise software where OpenGL
    // would be software too.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool software = forceSoftware || ((!named || !*named) && !directRenderingAvailable(window));
    // The window's own surface, not an OpenGL texture (which SDL tries first on Linux).
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!software)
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

WindowRenderer::Fit WindowRenderer::fit(int ow, int oh, float aspect) {
    Fit f;
    if (ow <= 0 || oh <= 0 || aspect <= 0) return f;
    f.w = ow, f.h = static_cast<int>(std::lround(ow / aspect));
    if (f.h > oh) {
        f.h = oh;
        f.w = std::min(ow, static_cast<int>(std::lround(oh * aspect)));
    }
    f.x = (ow - f.w) / 2, f.y = (oh - f.h) / 2;
    return f;
}

bool WindowRenderer::layout(float aspect) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    Fit f = fit(ow, oh, aspect);
    if (f.w <= 0 || f.h <= 0) return false;
    int w = f.w, h = f.h;
    ow_ = ow, oh_ = oh;
    vx_ = f.x, vy_ = f.y;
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

// WindowRenderer.cpp: the frame (texture or surface) keeps the picture, so an idle frame presents
// nothing new.
#include "engine/render/WindowRenderer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {

bool WindowRenderer::hasRenderDevice(const char* devDir) {
#if defined(__linux__)
    DIR* dir = opendir(devDir);
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "card", 4) == 0 || std::strncmp(e->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
#else
    (void)devDir;
    return true;
#endif
}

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
    // would be software too: no graphics device, or an X display without direct rendering.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software =
        forceSoftware || ((!named || !*named) && (!hasRenderDevice() || !directRenderingAvailable(window)));
    if (software) {
        // The window's own pixels, not a texture of an OpenGL context made for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The frame's surface and renderer come with the first layout, at the frame's size.
        auto* w = new WindowRenderer();
        w->window_ = window;
        w->software_ = true;
        w->own_frame_ = true;
        return w;
    }
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!r) return nullptr;
    SDL_RendererInfo info;
    auto* w = new WindowRenderer();
    w->window_ = window;
    w->software_ = SDL_GetRendererInfo(r, &info) == 0 ? (info.flags & SDL_RENDERER_SOFTWARE) != 0 : software;
    w->attach(r, 0, 0);
    return w;
}

WindowRenderer::~WindowRenderer() {
    if (frame_tex_) SDL_DestroyTexture(frame_tex_);
    frame_tex_ = nullptr;
    // The renderer draws into the surface: it goes first.
    detach();
    if (frame_surface_) SDL_FreeSurface(frame_surface_);
    frame_surface_ = nullptr;
}

bool WindowRenderer::buildSoftwareFrame(int w, int h) {
    SDL_Surface* s = nullptr;
    SDL_Renderer* r = nullptr;
    if (!makeSoftwareFrame(w, h, s, r)) return false;
    // Shown as it is: copied onto the window, not blended.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_FillRect(s, nullptr, 0xFF000000u);
    detach();
    if (frame_surface_) SDL_FreeSurface(frame_surface_);
    frame_surface_ = s;
    attach(r, w, h);
    return true;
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
    if (own_frame_) SDL_GetWindowSizeInPixels(window_, &ow, &oh);
    else SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    Fit f = fit(ow, oh, aspect);
    if (f.w <= 0 || f.h <= 0) return false;
    int w = f.w, h = f.h;
    ow_ = ow, oh_ = oh;
    vx_ = f.x, vy_ = f.y;
    if (own_frame_) {
        if (frame_surface_ && w == frame_surface_->w && h == frame_surface_->h) return false;
        return buildSoftwareFrame(w, h);
    }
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

void WindowRenderer::frameDone() {
    if (own_frame_) presentSoftware(false);
    else present();
}

void WindowRenderer::presentSoftware(bool whole) {
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws || !frame_surface_) return;
    SDL_Rect dst{vx_, vy_, frame_surface_->w, frame_surface_->h};
    if (whole || ws != shown_on_) {
        // The bars beside or above and below the frame.
        const Uint32 black = SDL_MapRGB(ws->format, 0, 0, 0);
        const SDL_Rect bars[] = {{0, 0, ws->w, dst.y},
                                 {0, dst.y + dst.h, ws->w, ws->h - dst.y - dst.h},
                                 {0, dst.y, dst.x, dst.h},
                                 {dst.x + dst.w, dst.y, ws->w - dst.x - dst.w, dst.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_FillRect(ws, &b, black);
        SDL_BlitSurface(frame_surface_, nullptr, ws, &dst);
        SDL_UpdateWindowSurface(window_);
        shown_on_ = ws;
        return;
    }
    // Only where the frame changed: a small looping animation sends a small part of the window.
    const std::vector<SDL_Rect>& changed = lastChangedRects();
    if (changed.empty()) return;
    std::vector<SDL_Rect> onWindow;
    onWindow.reserve(changed.size());
    for (SDL_Rect r : changed) {
        SDL_Rect to{r.x + vx_, r.y + vy_, r.w, r.h};
        SDL_BlitSurface(frame_surface_, &r, ws, &to);
        onWindow.push_back({r.x + vx_, r.y + vy_, r.w, r.h});
    }
    SDL_UpdateWindowSurfaceRects(window_, onWindow.data(), static_cast<int>(onWindow.size()));
}

void WindowRenderer::present() {
    if (own_frame_) return presentSoftware(true);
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

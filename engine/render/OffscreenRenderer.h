// OffscreenRenderer.h: headless drawing into a software surface, with PNG screenshots.
#pragma once
#include <memory>

#include "engine/render/SdlRenderer.h"

struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class OffscreenRenderer : public SdlRenderer {
public:
    // A frame of w x h pixels; null when SDL cannot make the surface.
    static std::unique_ptr<OffscreenRenderer> create(int w, int h);
    ~OffscreenRenderer() override;
    // Changes the frame size (the picture is lost).
    bool resize(int w, int h);
    // Writes every page of the frame once, so its first frame pays no page faults: safe on
    // another thread before anything draws.
    void touchFrame();
    // The frame: the software renderer's own surface, whose pixels the compositor writes too
    // (SDL's queued work may not have landed in it yet; readPixels gives the picture).
    SDL_Surface* getSurface() const { return surface_; }

protected:
    SDL_Surface* frameSurface() override { return surface_; }

private:
    OffscreenRenderer() = default;
    bool build(int w, int h);
    void releaseFrame();
    SDL_Surface* surface_ = nullptr;
};

}  // namespace eng

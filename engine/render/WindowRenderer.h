// WindowRenderer.h: draws the frame into a texture and shows it letterboxed in an SDL window.
#pragma once
#include "engine/render/SdlRenderer.h"

struct SDL_Window;

namespace eng {

class WindowRenderer : public SdlRenderer {
public:
    // A hardware renderer when one works, SDL's software renderer otherwise (and where the
    // display offers no direct rendering, so OpenGL would only be Mesa's software rasterizer).
    static WindowRenderer* create(SDL_Window* window, bool forceSoftware);
    // False for an X display without DRI: OpenGL there is a software rasterizer.
    static bool directRenderingAvailable(SDL_Window* window);
    ~WindowRenderer() override;

    struct Fit {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // The largest frame of the given shape (width / height) centred in an area of ow x oh.
    static Fit fit(int ow, int oh, float aspect);
    // Fits a frame of the given shape into the window's drawable area (pixels), centred;
    // returns true when the frame size changed.
    bool layout(float aspect);
    // The frame's place in the drawable area (pixels, top-left origin).
    int viewportX() const { return vx_; }
    int viewportY() const { return vy_; }
    int outputWidth() const { return ow_; }
    int outputHeight() const { return oh_; }
    bool isSoftware() const { return software_; }
    // Shows the last drawn frame again (after the window was uncovered or resized).
    void present();

protected:
    SDL_Texture* frameTarget() override { return frame_tex_; }
    void frameDone() override { present(); }

private:
    WindowRenderer() = default;
    SDL_Window* window_ = nullptr;
    SDL_Texture* frame_tex_ = nullptr;
    int vx_ = 0, vy_ = 0, ow_ = 0, oh_ = 0;
    bool software_ = false;
};

}  // namespace eng

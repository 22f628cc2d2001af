// WindowRenderer.h: draws the frame and shows it letterboxed in an SDL window. On a GPU the
// frame is a texture of SDL's accelerated renderer; on SDL's software renderer it is a surface of
// ours, as headless, so the compositor draws it, and each frame is copied to the window's own.
#pragma once
#include "engine/render/SdlRenderer.h"

struct SDL_Window;
struct SDL_Surface;

namespace eng {

class WindowRenderer : public SdlRenderer {
public:
    // A hardware renderer when one works, SDL's software renderer otherwise. Without a
    // graphics device (see hasRenderDevice) or on an X display without direct rendering (see
    // directRenderingAvailable: Xvfb, a remote display) SDL's accelerated renderer would be OpenGL drawn by
    // the CPU (Mesa's llvmpipe: 55 MB of LLVM and a copy of every texture), so the software
    // one is taken, showing its frame through the window system directly; SDL_RENDER_DRIVER
    // still picks a renderer when set.
    static WindowRenderer* create(SDL_Window* window, bool forceSoftware);
    // A GPU the system's OpenGL could use: on Linux, a DRM node (card* or renderD*) in devDir.
    static bool hasRenderDevice(const char* devDir = "/dev/dri");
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
    SDL_Surface* frameSurface() override { return frame_surface_; }
    void frameDone() override;

private:
    WindowRenderer() = default;
    // Software: the frame surface and its renderer, remade when the frame size changes.
    bool buildSoftwareFrame(int w, int h);
    // Copies the frame, or only what the last frame drew again, to the window's surface.
    void presentSoftware(bool whole);
    SDL_Window* window_ = nullptr;
    SDL_Texture* frame_tex_ = nullptr;
    SDL_Surface* frame_surface_ = nullptr;
    bool own_frame_ = false;  // software: draws into frame_surface_, shown by blitting it
    SDL_Surface* shown_on_ = nullptr;  // the window surface last presented to (a new one needs all)
    int vx_ = 0, vy_ = 0, ow_ = 0, oh_ = 0;
    bool software_ = false;
};

}  // namespace eng

// Window.h: the desktop window: opens SDL's window and renderer, turns mouse, touch-screen and
// key events into the event dispatcher's input, keeps the frame letterboxed when resized or
// full-screen (F11), and reports minimise and restore.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/EventKeyboard.h"
#include "engine/core/Types.h"
#include "engine/render/WindowRenderer.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

struct WindowConfig {
    std::string title = "Tavora";
    int width = 640, height = 1136;  // window size in screen points
    bool resizable = true;
    bool highDpi = true;    // the frame uses every pixel of a high-DPI screen
    bool fullscreen = false;
    bool software = false;  // SDL's software renderer even when hardware is present
    // Shrinks the size, keeping its aspect, when the desktop is smaller (a 1136-point-tall
    // window does not fit most laptop screens).
    bool fitToDisplay = false;
    // Each frame draws again only where it differs from the last (see SdlRenderer).
    bool partialRedraw = true;
};

class Window {
public:
    Window();
    ~Window();

    // Opens the window and its renderer, sets the director's frame size to the drawable
    // pixels and makes this window's renderer the director's. False (with SDL's reason in
    // getError) when there is no display.
    bool open(const WindowConfig& config);
    void close();
    bool isOpen() const { return window_ != nullptr; }
    const std::string& getError() const { return error_; }

    // Handles every pending event; false once the window was closed.
    bool pollEvents();
    // Handles one event (exposed for tests that feed synthetic events).
    void handleEvent(const SDL_Event& e);

    Renderer* getRenderer() const { return renderer_.get(); }
    WindowRenderer* getWindowRenderer() const { return renderer_.get(); }
    SDL_Window* sdlWindow() const { return window_; }
    Size getFrameSize() const;
    bool savePng(const std::string& path) { return renderer_ && renderer_->savePng(path); }

    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    bool isFullscreen() const { return fullscreen_; }
    bool isMinimised() const { return minimised_; }
    bool quitRequested() const { return quit_; }

    // A point of the window (screen points, top-left origin) in design units.
    Vec2 windowToDesign(float x, float y) const;
    static EventKeyboard::KeyCode keyCodeFor(int sdlKeycode);

    std::function<void()> onMinimise;  // the program enters the background
    std::function<void()> onRestore;   // and returns to the foreground
    std::function<void(Size)> onResize;  // new frame size in pixels
    std::function<void()> onQuit;

private:
    void relayout();
    int touchId(int64_t finger);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowRenderer> renderer_;
    std::string error_;
    float aspect_ = 640.0f / 1136.0f;
    bool fullscreen_ = false, minimised_ = false, quit_ = false;
    bool mouseDown_ = false;
    std::map<int64_t, int> fingers_;
    int nextFinger_ = 1;
};

}  // namespace eng

// Window.cpp: SDL events to touches (id 0 for the mouse) and keys; Escape and AC Back are BACK.
#include "engine/render/Window.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace eng {

using KeyCode = EventKeyboard::KeyCode;

// Runs the desktop window's life: open creates the SDL window and its renderer, lays out the frame
// and gives the renderer to the director, and close takes them apart in reverse. pollEvents drains
// SDL's queue into handleEvent, which turns pointer and key events into dispatcher calls and
// window events into relayouts or callbacks. Pointer positions pass through windowToDesign, which
// depends on the viewport left by the latest layout. relayout is where a new frame size reaches
// the director and onResize.
Window::Window() = default;

Window::~Window() { close(); }

bool Window::open(const WindowConfig& c) {
    // A second open reports success and ignores the new config; close comes first to apply
    // another.
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // The rendering context the game asks for: RGBA 8888, 24-bit depth, 8-bit stencil, no MSAA.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    // With both hints off SDL makes no mouse events from fingers and no fingers from the mouse.
    // Otherwise one press could arrive twice, as id 0 and as a finger id.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (c.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (c.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    int width = c.width, height = c.height;
    SDL_Rect usable;
    if (c.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double room = 0.92;  // leave space for the title bar and the desktop's panels
        // The tighter side decides, and 1.0 keeps the window from growing. For 640x1136 on a
        // usable 1366x728, height gives 728 * 0.92 / 1136 = 0.59, so the window becomes 377x669.
        const double k = std::min({1.0, usable.w * room / width, usable.h * room / height});
        width = std::max(1, static_cast<int>(width * k));
        height = std::max(1, static_cast<int>(height * k));
    }
    window_ = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    renderer_.reset(WindowRenderer::create(window_, c.software));
    if (!renderer_) {
        // SDL's error is read before the window is destroyed, as a later SDL call may replace it.
        // Clearing window_ lets open be tried again.
        error_ = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    renderer_->setPartialRedrawEnabled(c.partialRedraw);
    // Taken from the configured size, not the shrunken one, whose rounding to whole points would
    // bend the shape slightly.
    aspect_ = static_cast<float>(c.width) / static_cast<float>(c.height);
    // The first layout creates the frame's texture or surface, so it runs before the director gets
    // the renderer.
    relayout();
    Director::getInstance()->setRenderer(renderer_.get());
    if (c.fullscreen) setFullscreen(true);
    return true;
}

void Window::close() {
    if (!window_) return;
    Director* d = Director::getInstance();
    // The director holds a plain pointer, so it must let go before the renderer is deleted. The
    // test leaves alone a renderer that someone else has set since.
    if (d->getRenderer() == renderer_.get()) d->setRenderer(nullptr);
    // The renderer draws to the window and has to go before it.
    renderer_.reset();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
}

Size Window::getFrameSize() const { return renderer_ ? renderer_->getFrameSize() : Size(); }

void Window::relayout() {
    if (!renderer_) return;
    // True only when the frame's pixel size changed. Otherwise the frame may still have moved:
    // widening 640x1136 to 800x1136 keeps the frame but puts it at x = 80, so the kept picture is
    // presented again.
    bool changed = renderer_->layout(aspect_);
    if (changed) {
        Director::getInstance()->setFrameSize(renderer_->getFrameSize());
        if (onResize) onResize(renderer_->getFrameSize());
    } else {
        renderer_->present();
    }
}

void Window::setFullscreen(bool on) {
    if (!window_) return;
    // fullscreen_ follows only a switch SDL accepted, so toggleFullscreen starts from the real
    // state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    relayout();
}

// Scales points to output pixels, subtracts the viewport's corner and flips y, since the frame
// counts upwards from its bottom. With a 400x300 window, 800x600 output and a 338x600 frame at x =
// 231, point (200, 100) becomes frame point (169, 400). Points on the black bars are not clamped
// and fall outside the frame.
Vec2 Window::windowToDesign(float x, float y) const {
    if (!renderer_ || !window_) return {};
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(renderer_->outputWidth()) / ww : 1;
    float sy = wh > 0 ? static_cast<float>(renderer_->outputHeight()) / wh : 1;
    float fx = x * sx - renderer_->viewportX();
    float fy = y * sy - renderer_->viewportY();
    Size f = renderer_->getFrameSize();
    return Director::getInstance()->frameToDesign(Vec2(fx, f.height - fy));
}

KeyCode Window::keyCodeFor(int k) {
    // The ranges work by offset, so KeyCode's letters, digits and F keys must stay consecutive:
    // SDLK_c is KEY_A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::KEY_BACK;
    case SDLK_BACKSPACE: return KeyCode::KEY_BACKSPACE;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::KEY_ENTER;
    case SDLK_SPACE: return KeyCode::KEY_SPACE;
    case SDLK_TAB: return KeyCode::KEY_TAB;
    case SDLK_DELETE: return KeyCode::KEY_DELETE;
    case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case SDLK_HOME: return KeyCode::KEY_HOME;
    case SDLK_END: return KeyCode::KEY_END;
    case SDLK_MENU: return KeyCode::KEY_MENU;
    default: return KeyCode::KEY_NONE;
    }
}

// Maps SDL's finger ids to small ids from 1 up, leaving 0 to the mouse. A finger keeps its id
// until it is lifted; the next contact gets a new number.
int Window::touchId(int64_t finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    int id = nextFinger_++;
    fingers_[finger] = id;
    return id;
}

void Window::handleEvent(const SDL_Event& e) {
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        if (onQuit) onQuit();
        break;
    case SDL_WINDOWEVENT:
        if (!window_ || e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
        // One resize can send several of these; the later ones find the frame size unchanged and
        // merely present.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            relayout();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (renderer_) renderer_->present();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // The flag pairs the callbacks: onMinimise runs once per minimise, and onRestore only
            // after one, although SDL also sends RESTORED when a maximised window shrinks back.
            if (!minimised_) {
                minimised_ = true;
                if (onMinimise) onMinimise();
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimised_) {
                minimised_ = false;
                if (onRestore) onRestore();
            }
            relayout();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            if (onQuit) onQuit();
            break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            ed->touchBegan(0, windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion counts as a touch only while the left button is held, so hovering sends nothing.
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
            ed->touchMoved(0, windowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = false;
            ed->touchEnded(0, windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int ww = 0, wh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        // Finger positions are fractions of the window, so they are scaled to points first: 0.5 of
        // a 400-point width is 200.
        Vec2 p = windowToDesign(e.tfinger.x * ww, e.tfinger.y * wh);
        int id = touchId(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) ed->touchBegan(id, p);
        else if (e.type == SDL_FINGERMOTION) ed->touchMoved(id, p);
        else {
            ed->touchEnded(id, p);
            // Erased after touchEnded, which still needs the id.
            fingers_.erase(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11) {
            // Key repeat is skipped, or holding F11 would keep switching modes. Neither its press
            // nor its release reaches the dispatcher.
            if (!e.key.repeat) toggleFullscreen();
            break;
        }
        if (KeyCode k = keyCodeFor(e.key.keysym.sym); k != KeyCode::KEY_NONE) ed->keyPressed(k);
        break;
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_F11) break;
        if (KeyCode k = keyCodeFor(e.key.keysym.sym); k != KeyCode::KEY_NONE) ed->keyReleased(k);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        if (onMinimise) onMinimise();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (onRestore) onRestore();
        break;
    default: break;
    }
}

bool Window::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    // Nothing here resets quit_, so the result stays false after the first quit.
    return !quit_;
}

}  // namespace eng

// window_test.cpp: the window on SDL's dummy video driver: frame size, letterboxing, input
// mapped to design units, keys, minimise and restore, and a window screenshot that matches
// the offscreen picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureCompare.h"
#include "RenderFixture.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/Window.h"
#include "tests/common/TempDir.h"

using namespace eng;
using KeyCode = EventKeyboard::KeyCode;

namespace {

// Hand-built SDL events are fed straight to a window on the dummy driver, and listeners on the
// Director's dispatcher record what comes out. Input tests run one mainLoop between feeding events
// and reading the records. Other fixture tests check frame size, letterboxing, window state and a
// screenshot against the offscreen renderer. The plain tests at the end call static functions for
// key mapping, frame fitting and device detection, so they need no open window.
class WindowTest : public ::testing::Test {
protected:
    // The driver variable has to be set before the window opens, since SDL reads it when video
    // starts. The Director is shared by all tests, so design size and content scale are set anew
    // each time. When opening fails, the skip leaves SetUp before any listener is added; TearDown
    // still runs and finds an empty list.
    void SetUp() override {
        // The dummy driver, whatever display there is: these tests feed their own events.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(640, 1136);
        d->setContentScaleFactor(1);
        WindowConfig c;
        c.width = 320, c.height = 568;
        // Keeps drawable pixels equal to window units, which the 320 x 568 expectations rely on.
        c.highDpi = false;
        if (!window.open(c)) GTEST_SKIP() << "no video: " << window.getError();
        auto touches = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so its moves and its end are reported as well.
        touches->onTouchBegan = [this](Touch* t, Event*) { log.push_back({'b', t->getID(), t->getLocation()}); return true; };
        touches->onTouchMoved = [this](Touch* t, Event*) { log.push_back({'m', t->getID(), t->getLocation()}); };
        touches->onTouchEnded = [this](Touch* t, Event*) { log.push_back({'e', t->getID(), t->getLocation()}); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(touches.get(), 1);
        listeners.push_back(touches);
        auto keysListener = EventListenerKeyboard::create();
        keysListener->onKeyPressed = [this](KeyCode k, Event*) { keys.push_back(k); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keysListener.get(), 1);
        listeners.push_back(keysListener);
    }
    // The callbacks capture this fixture while the dispatcher lives on with the Director, so they
    // must be removed before the fixture is destroyed.
    void TearDown() override {
        for (auto& l : listeners) Director::getInstance()->getEventDispatcher()->removeEventListener(l.get());
        window.close();
    }

    // One recorded touch callback: 'b' began, 'm' moved or 'e' ended, with the position in design
    // units.
    struct Hit {
        char what;
        int id;
        Vec2 at;
    };
    // SDL_Event is a union, so the type decides whether the motion or the button fields are filled
    // in. Positions are window units with y pointing down.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = 0;
        } else {
            e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y, e.button.which = 0;
        }
        window.handleEvent(e);
    }
    // Sends a press and its release with the same keysym; the listener records presses only, so
    // each call adds at most one entry.
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        window.handleEvent(e);
        e.type = SDL_KEYUP;
        window.handleEvent(e);
    }
    void windowEvent(Uint8 ev) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        e.window.windowID = SDL_GetWindowID(window.sdlWindow());
        window.handleEvent(e);
    }

    Window window;
    std::vector<Ptr<EventListener>> listeners;
    std::vector<Hit> log;
    std::vector<KeyCode> keys;
};

TEST_F(WindowTest, FrameIsTheDrawableArea) {
    EXPECT_EQ(window.getFrameSize(), Size(320, 568));
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(320, 568));
    EXPECT_EQ(Director::getInstance()->getRenderer(), window.getRenderer());
}

// The 320 x 568 window shows 640 x 1136 design units, so positions double and y is flipped: (160,
// 284) becomes (320, 1136 - 568) = (320, 568).
TEST_F(WindowTest, MouseBecomesTouchesInDesignUnits) {
    mouse(SDL_MOUSEBUTTONDOWN, 160, 284);  // window centre
    mouse(SDL_MOUSEMOTION, 0, 0);           // top-left corner
    mouse(SDL_MOUSEBUTTONUP, 320, 568);     // bottom-right corner
    mouse(SDL_MOUSEMOTION, 10, 10);         // no button: no touch
    Director::getInstance()->mainLoop(0);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].what, 'b');
    EXPECT_EQ(log[0].at, Vec2(320, 568));
    EXPECT_EQ(log[1].at, Vec2(0, 1136));
    EXPECT_EQ(log[2].what, 'e');
    EXPECT_EQ(log[2].at, Vec2(640, 0));
}

TEST_F(WindowTest, TouchScreenFingersGetTheirOwnIds) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.25 of 640 is 160, and 0.75 down
    // from the top of 1136 leaves 284.
    e.tfinger.x = 0.25f, e.tfinger.y = 0.75f;
    window.handleEvent(e);
    e.type = SDL_FINGERUP;
    window.handleEvent(e);
    Director::getInstance()->mainLoop(0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].id, 0);  // 0 is the mouse
    EXPECT_EQ(log[0].at, Vec2(160, 284));
}

// Six keys go in and five codes come out, as F11 is kept from the game. Escape and the Android
// back key share one code.
TEST_F(WindowTest, KeysArriveAsKeyCodes) {
    key(SDLK_ESCAPE);
    key(SDLK_AC_BACK);
    key(SDLK_a);
    key(SDLK_z);
    key(SDLK_BACKSPACE);
    key(SDLK_F11);  // full-screen toggle: not a game key
    Director::getInstance()->mainLoop(0);
    std::vector<KeyCode> want = {KeyCode::KEY_BACK, KeyCode::KEY_BACK, KeyCode::KEY_A, KeyCode::KEY_Z,
                                 KeyCode::KEY_BACKSPACE};
    EXPECT_EQ(keys, want);
    // Pins the number as well as the name, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(keys[0]), 6);
}

// A repeated minimise event must not call the handler twice. A close event shows up as pollEvents
// returning false, which is what ends a main loop.
TEST_F(WindowTest, MinimiseAndRestoreAreReported) {
    int minimised = 0, restored = 0;
    window.onMinimise = [&] { ++minimised; };
    window.onRestore = [&] { ++restored; };
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(window.isMinimised());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(minimised, 1);
    EXPECT_EQ(restored, 1);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(window.pollEvents());
}

// At full height the frame stays 320 wide, leaving (640 - 320) / 2 = 160 on each side. Input must
// subtract that bar before scaling: (320 - 160) * 2 = 320.
TEST_F(WindowTest, WiderWindowLetterboxesTheFrame) {
    SDL_SetWindowSize(window.sdlWindow(), 640, 568);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    WindowRenderer* r = window.getWindowRenderer();
    if (r->outputWidth() != 640) GTEST_SKIP() << "this video driver does not resize";
    EXPECT_EQ(window.getFrameSize(), Size(320, 568));  // same shape, centred
    EXPECT_EQ(r->viewportX(), 160);
    EXPECT_EQ(r->viewportY(), 0);
    // The frame's centre is the window's centre.
    EXPECT_EQ(window.windowToDesign(320, 284), Vec2(320, 568));
}

TEST_F(WindowTest, WindowScreenshotMatchesOffscreen) {
    Director* d = Director::getInstance();
    d->runWithScene(RenderTestScene::create().get());
    for (int i = 0; i < 3; ++i) {
        window.pollEvents();
        d->mainLoop(0);
    }
    rt::Picture win;
    ASSERT_TRUE(window.getRenderer()->readPixels(win.px, win.w, win.h));
    auto off = OffscreenRenderer::create(320, 568);
    d->setRenderer(off.get());
    d->replaceScene(RenderTestScene::create().get());
    d->mainLoop(0);
    d->mainLoop(0);
    rt::Picture o;
    ASSERT_TRUE(off->readPixels(o.px, o.w, o.h));
    // The window's renderer goes back before the offscreen one is released at the end of the test.
    d->setRenderer(window.getRenderer());
    ASSERT_EQ(win.px.size(), o.px.size());
    size_t differ = rt::nearMismatches(win.px, o.px, o.w, o.h);
    // One pixel in 500 may mismatch: 363 of the 181760 in a 320 x 568 picture.
    EXPECT_LE(differ, o.px.size() / 500);
    if (differ > o.px.size() / 500) {
        window.savePng("window-test-window.png");
        off->savePng("window-test-offscreen.png");
    }
}

TEST(WindowKeys, MapsSdlKeys) {
    EXPECT_EQ(Window::keyCodeFor(SDLK_ESCAPE), KeyCode::KEY_BACK);
    EXPECT_EQ(Window::keyCodeFor(SDLK_m), KeyCode::KEY_M);
    EXPECT_EQ(Window::keyCodeFor(SDLK_5), KeyCode::KEY_5);
    EXPECT_EQ(Window::keyCodeFor(SDLK_RETURN), KeyCode::KEY_ENTER);
    // A key without a mapping gives KEY_NONE.
    EXPECT_EQ(Window::keyCodeFor(SDLK_CAPSLOCK), KeyCode::KEY_NONE);
}

}  // namespace

namespace {

// The limiting side fills the output and the other is centred. For 1920 x 1080 the width is 1080 *
// 640 / 1136, cut to 608, and the left bar is (1920 - 608) / 2 = 656. An output with no width
// gives an empty fit.
TEST(WindowLetterbox, FitsTheFrameShapeCentred) {
    struct Case {
        int ow, oh;
        WindowRenderer::Fit want;
    } cases[] = {
        {640, 1136, {0, 0, 640, 1136}},     // exact
        {1280, 1136, {320, 0, 640, 1136}},  // wider: bars left and right
        {640, 1400, {0, 132, 640, 1136}},   // taller: bars top and bottom
        {1280, 2272, {0, 0, 1280, 2272}},   // high-DPI: every pixel
        {1920, 1080, {656, 0, 608, 1080}},  // full-screen landscape
        {0, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WindowRenderer::Fit f = WindowRenderer::fit(c.ow, c.oh, 640.0f / 1136.0f);
        EXPECT_EQ(f.x, c.want.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(f.y, c.want.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(f.w, c.want.w) << c.ow << "x" << c.oh;
        EXPECT_EQ(f.h, c.want.h) << c.ow << "x" << c.oh;
    }
}

}  // namespace

// Whether the window may ask for OpenGL: only with a graphics device node to draw on.
TEST(WindowRenderDevice, NeedsADrmNode) {
    struct Case {
        std::vector<std::string> entries;
        bool device;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"by-path"}, false},
        {{"by-path", "renderD128"}, true},
        {{"card0"}, true},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case keeps one case's entries from counting in the next.
        TempDir dir;
        // Plain directories stand in for device nodes, so detection has to go by entry name, not
        // file type.
        for (const std::string& e : c.entries) std::filesystem::create_directory(dir / e);
        EXPECT_EQ(WindowRenderer::hasRenderDevice(dir.path().c_str()), c.device) << ::testing::PrintToString(c.entries);
    }
    // A directory that does not exist counts as having no device.
    EXPECT_FALSE(WindowRenderer::hasRenderDevice("/nonexistent/dri"));
}

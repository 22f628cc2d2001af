// window_smoke.cpp: opens a real window (run under Xvfb), draws the render test scene for a
// few frames, and checks the window's screenshot against the offscreen picture. Exit 0 = pass.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PictureCompare.h"
#include "engine/core/Director.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/Window.h"

using namespace eng;

// One Director drives three stages. The test scene runs in the window for up to 30 loops, ten
// further loops check that an unchanged scene is not drawn again, and the Director is then pointed
// at an offscreen renderer of the same frame size so the two pictures can be compared. The exit
// code is 0 only when the idle loops drew nothing and at most 0.2 % of the pixels mismatch. A
// window that does not open, a screenshot that is not saved or pictures of different sizes end the
// run early with 1.
int main(int argc, char** argv) {
    std::string shot = argc > 1 ? argv[1] : "window-smoke.png";
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(640, 1136);
    Window window;
    WindowConfig c;
    c.width = 360, c.height = 640;
    if (!window.open(c)) {
        std::fprintf(stderr, "window: cannot open: %s\n", window.getError().c_str());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.getWindowRenderer()->sdl(), &info);
    Size frame = window.getFrameSize();
    std::printf("window: video %s, renderer %s, frame %gx%g\n", SDL_GetCurrentVideoDriver(), info.name,
                frame.width, frame.height);
    d->runWithScene(RenderTestScene::create().get());
    for (int i = 0; i < 30 && window.pollEvents(); ++i) {
        d->mainLoop(0);
        SDL_Delay(5);
    }
    uint64_t drawn = window.getRenderer()->stats().framesDrawn;
    for (int i = 0; i < 10; ++i) {
        window.pollEvents();
        d->mainLoop(0);
    }
    bool idleOk = window.getRenderer()->stats().framesDrawn == drawn;
    if (!window.savePng(shot)) {
        std::fprintf(stderr, "window: screenshot failed\n");
        return 1;
    }
    std::vector<uint32_t> win, off;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    // The window's picture is read while its renderer still serves the Director, before the
    // offscreen one takes over.
    window.getRenderer()->readPixels(win, ww, wh);
    auto offscreen = OffscreenRenderer::create(static_cast<int>(frame.width), static_cast<int>(frame.height));
    d->setRenderer(offscreen.get());
    d->replaceScene(RenderTestScene::create().get());
    d->mainLoop(0);
    d->mainLoop(0);
    offscreen->readPixels(off, ow, oh);
    if (ww != ow || wh != oh || win.empty()) {
        std::fprintf(stderr, "window: sizes differ %dx%d vs %dx%d\n", ww, wh, ow, oh);
        return 1;
    }
    // Hardware rasterisers place edges by their own rules, so neighbours may stand in.
    std::vector<bool> bad;
    size_t differ = rt::nearMismatches(win, off, ow, oh, &bad), exact = 0;
    // Exact equality is stricter than the neighbour test above, so a pixel matched only through a
    // neighbour counts in neither total.
    for (size_t i = 0; i < off.size(); ++i) exact += win[i] == off[i];
    if (differ) {
        // Where they differ, for a look: red marks on the offscreen picture.
        std::vector<uint32_t> mask(off);
        for (size_t i = 0; i < off.size(); ++i) {
            if (bad[i]) mask[i] = 0xffff0000;
        }
        // The surface borrows the mask's memory instead of copying it, so the mask must outlive
        // it.
        SDL_Surface* ms = SDL_CreateRGBSurfaceWithFormatFrom(mask.data(), ow, oh, 32, ow * 4, SDL_PIXELFORMAT_ARGB8888);
        std::string diffPath = shot.substr(0, shot.rfind('.')) + "-diff.png";
        offscreen->savePng(shot.substr(0, shot.rfind('.')) + "-offscreen.png");
        if (ms) {
            IMG_SavePNG(ms, diffPath.c_str());
            SDL_FreeSurface(ms);
        }
    }
    double share = static_cast<double>(differ) / static_cast<double>(off.size());
    std::printf("window: %zu of %zu pixels identical, %zu differ (%.3f %%), idle frames drew %s\n", exact,
                off.size(), differ, share * 100, idleOk ? "nothing" : "again");
    d->setRenderer(window.getRenderer());
    window.close();
    // With 100000 pixels, 200 mismatches still pass and 201 fail.
    return share <= 0.002 && idleOk ? 0 : 1;
}

// RenderFixture.h: shared set-up for rendering tests: an offscreen frame, a 640 x 1136 design,
// helpers to read pixels and compare pictures.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Texture2D.h"

namespace rt {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // ARGB, rows top to bottom
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Pixel at a frame position given y up.
    uint32_t atUp(int x, int yUp) const { return at(x, h - 1 - yUp); }
};

inline int channel(uint32_t p, int shift) { return static_cast<int>(p >> shift & 255); }
inline int maxDiff(uint32_t a, uint32_t b) {
    int m = 0;
    for (int s : {0, 8, 16, 24}) m = std::max(m, std::abs(channel(a, s) - channel(b, s)));
    return m;
}
inline uint32_t rgb(uint32_t p) { return p & 0xffffff; }

// Sets the director up for a frame and design size, with an offscreen renderer.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { setFrame(640, 1136); }
    void TearDown() override {
        eng::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
    }
    void setFrame(int w, int h, float designW = 640, float designH = 1136, float csf = 1) {
        eng::Director* d = eng::Director::getInstance();
        d->setRenderer(nullptr);
        renderer = eng::OffscreenRenderer::create(w, h);
        ASSERT_TRUE(renderer);
        d->setFrameSize(eng::Size(static_cast<float>(w), static_cast<float>(h)));
        d->setDesignResolutionSize(designW, designH);
        d->setContentScaleFactor(csf);
        d->setRenderer(renderer.get());
    }
    // Runs the scene (if given) and draws one frame; returns the picture.
    Picture frame(eng::Scene* scene = nullptr) {
        eng::Director* d = eng::Director::getInstance();
        if (scene) {
            if (d->getRunningScene()) d->replaceScene(scene);
            else d->runWithScene(scene);
        }
        d->mainLoop(0);
        return pixels();
    }
    Picture pixels() {
        Picture p;
        renderer->readPixels(p.px, p.w, p.h);
        return p;
    }
    std::unique_ptr<eng::OffscreenRenderer> renderer;
};

// Loads a PNG as ARGB; empty when missing.
inline Picture loadPng(const std::string& path) {
    Picture p;
    SDL_Surface* img = eng::Texture2D::decodeFile(path);
    if (!img) return p;
    p.w = img->w, p.h = img->h;
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.px[static_cast<size_t>(y) * p.w], static_cast<uint8_t*>(img->pixels) + y * img->pitch,
                    static_cast<size_t>(p.w) * 4);
    SDL_FreeSurface(img);
    return p;
}

}  // namespace rt

// renderer_test.cpp: the backends: the copy fast path draws what geometry draws, an idle frame
// draws nothing, the null backend counts without pixels, screenshots round-trip.
#include <cstdio>

#include "RenderFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

class RendererTest : public rt::RenderTest {
protected:
    void SetUp() override {
        setFrame(256, 256, 256, 256, 1);
        ASSERT_TRUE(RenderTestScene::registerResources());
    }
    Ptr<Scene> unscaledScene() {
        auto sc = Scene::create();
        sc->addChild(LayerColor::create({40, 60, 80, 255}).get(), -1);
        auto half = LayerColor::create({255, 255, 255, 100}, 100, 50);
        half->setPosition(20.0f, 180.0f);
        sc->addChild(half.get());
        struct S {
            float x, y;
            Color3B tint;
            uint8_t opacity;
        } sprites[] = {{40, 40, {255, 255, 255}, 255}, {120, 40, {255, 120, 60}, 255},
                       {200, 40, {255, 255, 255}, 128}, {40.4f, 120.6f, {90, 255, 90}, 200}};
        for (const S& s : sprites) {
            auto sp = Sprite::create(RenderTestScene::kBoxTexture);
            sp->setPosition(s.x, s.y);
            sp->setColor(s.tint);
            sp->setOpacity(s.opacity);
            sc->addChild(sp.get());
        }
        return sc;
    }
};

TEST_F(RendererTest, FastPathDrawsTheSamePixelsAsGeometry) {
    rt::Picture fast = frame(unscaledScene().get());
    uint64_t fastQuads = renderer->stats().fastQuads;
    EXPECT_GE(fastQuads, 5u);
    renderer->setFastPathEnabled(false);
    renderer->stats() = {};
    rt::Picture slow = frame(unscaledScene().get());
    EXPECT_EQ(renderer->stats().fastQuads, 0u);
    ASSERT_EQ(fast.px.size(), slow.px.size());
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < fast.px.size(); ++i) {
        int d = rt::maxDiff(fast.px[i], slow.px[i]);
        worst = std::max(worst, d);
        if (d > 2) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "worst channel difference " << worst;
}

TEST_F(RendererTest, FlippedQuadsAreMirrorImagesAndTurnedOnesTakeTheGeometryPath) {
    auto sc = Scene::create();
    auto turned = Sprite::create(RenderTestScene::kBoxTexture);
    turned->setRotation(10);
    turned->setPosition(200, 200);
    sc->addChild(turned.get());
    struct Case {
        float x, y;
        bool flipX, flipY;
    } cases[] = {{40, 40, false, false}, {120, 40, true, false}, {40, 120, false, true}, {120, 120, true, true}};
    for (const Case& c : cases) {
        auto s = Sprite::create(RenderTestScene::kBoxTexture);
        s->setPosition(c.x, c.y);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        sc->addChild(s.get());
    }
    renderer->stats() = {};
    rt::Picture p = frame(sc.get());
    EXPECT_EQ(renderer->stats().quads, 5u);
    EXPECT_EQ(renderer->stats().triangles, 2u);  // only the turned one
    // Each flipped box, pixel for pixel, is the plain one mirrored (boxes are 64 wide, centred).
    for (int k = 1; k < 4; ++k)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Case& c = cases[k];
                int mx = c.flipX ? 63 - x : x, my = c.flipY ? 63 - y : y;
                uint32_t plain = p.atUp(8 + mx, 8 + my);
                uint32_t flipped = p.atUp(static_cast<int>(c.x) - 32 + x, static_cast<int>(c.y) - 32 + y);
                ASSERT_EQ(rt::rgb(flipped), rt::rgb(plain)) << "case " << k << " at " << x << "," << y;
            }
}

TEST_F(RendererTest, AFrameWithNothingChangedDrawsNothingNew) {
    Director* d = Director::getInstance();
    rt::Picture first = frame(unscaledScene().get());
    d->mainLoop(1.0f / 60);  // scene change settles
    uint64_t drawn = renderer->stats().framesDrawn;
    uint64_t quads = renderer->stats().quads;
    for (int i = 0; i < 5; ++i) d->mainLoop(1.0f / 60);
    EXPECT_EQ(renderer->stats().framesDrawn, drawn);
    EXPECT_EQ(renderer->stats().quads, quads);
    // The picture is kept, so a screenshot of an idle frame is still right.
    rt::Picture idle = pixels();
    EXPECT_EQ(idle.px, first.px);
    // A change draws again.
    d->getRunningScene()->getChildren().back()->setPositionX(100);
    d->mainLoop(1.0f / 60);
    EXPECT_EQ(renderer->stats().framesDrawn, drawn + 1);
}

// Preparing a scene ahead sends its textures up and lays out its text, and draws nothing.
TEST_F(RendererTest, PreparingAScenePutsItsTexturesUpWithoutDrawing) {
    rt::Picture before = frame(unscaledScene().get());
    auto next = Scene::create();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff40c080u);
    auto tex = Texture2D::createWithSurface(s);
    auto sprite = Sprite::createWithTexture(tex.get());
    sprite->setPosition(128, 128);
    next->addChild(sprite.get());
    ASSERT_FALSE(tex->isUploadedTo(renderer->sdl()));
    renderer->stats() = {};
    renderer->prepare(*next);
    EXPECT_TRUE(tex->isUploadedTo(renderer->sdl()));
    EXPECT_EQ(renderer->stats().quads, 0u);
    EXPECT_EQ(pixels().px, before.px);
    // Its first frame then draws it as usual.
    rt::Picture after = frame(next.get());
    EXPECT_EQ(rt::rgb(after.atUp(128, 128)), 0x40c080u);
}

// With a label budget a preparation lays out labels while their cost fits and says whether any
// are left; the scene's first frame still lays out whatever no preparation reached.
TEST_F(RendererTest, ALabelBudgetSpreadsAScenesTextOverPreparations) {
    frame(unscaledScene().get());
    auto next = Scene::create();
    for (int i = 0; i < 5; ++i) {
        auto l = Label::createWithTTF("Label " + std::to_string(i), RenderTestScene::kFont, 20);
        ASSERT_TRUE(l);
        l->setPosition(60, 20 + 45 * i);
        next->addChild(l.get());
    }
    const size_t before = Texture2D::liveCount();
    // Two labels' cost a call; a budget below one label's still lays out one.
    const long two = 2 * static_cast<Label*>(next->getChildren()[0].get())->layoutCost(renderer->getPixelScale());
    const struct {
        long budget;
        bool complete;
        size_t made;  // label textures so far
    } calls[] = {{two, false, 2}, {1, false, 3}, {two, true, 5}, {two, true, 5}, {0, true, 5}};
    for (const auto& c : calls) {
        EXPECT_EQ(renderer->prepare(*next, false, c.budget), c.complete) << c.budget;
        EXPECT_EQ(Texture2D::liveCount() - before, c.made);
    }
    auto late = Label::createWithTTF("Late", RenderTestScene::kFont, 20);
    late->setPosition(200, 120);
    next->addChild(late.get());
    EXPECT_FALSE(renderer->prepare(*next, false, 0));
    EXPECT_EQ(Texture2D::liveCount() - before, 5u);
    frame(next.get());
    EXPECT_EQ(Texture2D::liveCount() - before, 6u);
}

// Bakes made ahead (tinted copies) within a budget of pixels a call: the first is made whatever
// its size, the rest while they fit; the next call goes on from there.
TEST_F(RendererTest, ABakeBudgetSpreadsAScenesBakesOverPreparations) {
    frame(unscaledScene().get());
    SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(px);
    SDL_FillRect(px, nullptr, 0xFF80C040u);
    Ptr<Texture2D> tex = Texture2D::createWithSurface(px);
    auto next = Scene::create();
    for (int i = 0; i < 3; ++i) {
        auto s = Sprite::createWithTexture(tex.get());
        s->setColor(Color3B{static_cast<uint8_t>(100 + 50 * i), 200, 255});  // tinted: baked
        s->setPosition(60.0f + 110 * i, 100);
        next->addChild(s.get());
    }
    auto* sdl = dynamic_cast<SdlRenderer*>(renderer.get());
    ASSERT_TRUE(sdl && sdl->isSoftware());
    const size_t before = sdl->bakes().keptCount();
    const struct {
        long budget;
        bool complete;
        size_t kept;
    } calls[] = {{15000, false, 2}, {15000, true, 3}, {0, true, 3}};
    for (const auto& c : calls) {
        EXPECT_EQ(renderer->prepare(*next, true, -1, c.budget), c.complete) << c.budget;
        EXPECT_EQ(sdl->bakes().keptCount() - before, c.kept) << c.budget;
    }
}

TEST_F(RendererTest, NullRendererDrawsNoPixels) {
    NullRenderer null(Size(256, 256));
    Director::getInstance()->setRenderer(&null);
    Director::getInstance()->runWithScene(RenderTestScene::create().get());
    Director::getInstance()->mainLoop(0);
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.stats().framesDrawn, 1u);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(null.readPixels(px, w, h));
    EXPECT_FALSE(null.savePng("/tmp/never.png"));
}

TEST_F(RendererTest, ScreenshotRoundTripsThroughPng) {
    rt::Picture pic = frame(unscaledScene().get());
    std::string path = ::testing::TempDir() + "shot.png";
    ASSERT_TRUE(renderer->savePng(path));
    rt::Picture back = rt::loadPng(path);
    ASSERT_EQ(back.w, 256);
    EXPECT_EQ(back.px, pic.px);
    std::remove(path.c_str());
    EXPECT_FALSE(renderer->savePng("/nonexistent-dir/x.png"));
}

TEST_F(RendererTest, DesignUnitsMapOntoTheFrame) {
    // A 128 x 128 design stretched onto 256 x 256: a unit square becomes 2 x 2 pixels.
    setFrame(256, 256, 128, 128, 1);
    auto sc = Scene::create();
    auto dot = LayerColor::create({255, 0, 0, 255}, 1, 1);
    dot->setPosition(10, 20);
    sc->addChild(dot.get());
    rt::Picture pic = frame(sc.get());
    EXPECT_EQ(rt::rgb(pic.atUp(20, 40)), 0xff0000u);
    EXPECT_EQ(rt::rgb(pic.atUp(21, 41)), 0xff0000u);
    EXPECT_EQ(rt::rgb(pic.atUp(22, 40)), 0u);
    EXPECT_EQ(rt::rgb(pic.atUp(19, 40)), 0u);
}

TEST(OffscreenRenderer, RejectsEmptyFrames) {
    EXPECT_FALSE(OffscreenRenderer::create(0, 10));
    EXPECT_FALSE(OffscreenRenderer::create(10, -1));
}

}  // namespace

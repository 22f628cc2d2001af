// partial_redraw_test.cpp: a frame drawn again only where it changed has exactly the pixels of
// the same frame drawn whole: the render test scene (every node kind, stencil and rectangle
// clips, particles) with a move, a turn, a zoom, a fade, a tint, a resized nine-slice, a label
// changing and a stencil moving, drawn both ways frame after frame and compared pixel for pixel;
// also a fade that starts over a still scene, and a scene whose first frame was drawn ahead.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/ScenePreparer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>

using namespace eng;

namespace {

struct PartialCase {
    const char* name;
    int w, h;
    bool baking;
};

class PartialRedrawTest : public rt::RenderTest, public ::testing::WithParamInterface<PartialCase> {
protected:
    // The test's renderer draws only what changed; the one returned draws whole frames.
    std::unique_ptr<OffscreenRenderer> partialBesideWhole(const PartialCase& c) {
        setFrame(c.w, c.h, 640, 1136, 1);
        renderer->setPartialRedrawEnabled(true);
        renderer->setBakingEnabled(c.baking);
        auto whole = OffscreenRenderer::create(c.w, c.h);
        if (whole) whole->setBakingEnabled(c.baking);
        return whole;
    }
    void fadeOverAStillScene(bool layerAhead);
    // The frame just drawn, pixel for pixel the scene drawn whole.
    void expectSameAsWhole(Scene* scene, OffscreenRenderer& whole, int frame) {
        whole.beginFrame({0, 0, 0, 255});
        scene->visit(whole, AffineTransform(), true);
        whole.endFrame();
        rt::Picture got = pixels(), want;
        ASSERT_TRUE(whole.readPixels(want.px, want.w, want.h));
        ASSERT_EQ(got.px.size(), want.px.size());
        for (size_t i = 0; i < got.px.size(); ++i)
            ASSERT_EQ(got.px[i], want.px[i]) << "frame " << frame << " at " << i % want.w << "," << i / want.w;
    }
    // Something different moves in every part of the scene.
    static void animate(Scene* s) {
        auto node = [s](const char* name) { return s->getChildByName(name); };
        if (Node* n = node("sprite.plain")) n->runAction(RepeatForever::create(Sequence::create(
                                                   {MoveBy::create(0.5f, Vec2(13.3f, -7.7f)), MoveBy::create(0.5f, Vec2(-13.3f, 7.7f))})));
        if (Node* n = node("sprite.rotated")) n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        if (Node* n = node("sprite.scaled")) n->runAction(RepeatForever::create(Sequence::create(
                                                    {ScaleTo::create(0.4f, 0.7f), ScaleTo::create(0.4f, 1.6f)})));
        if (Node* n = node("sprite.faded")) n->runAction(RepeatForever::create(Sequence::create(
                                                   {FadeTo::create(0.3f, 20), FadeTo::create(0.3f, 230)})));
        if (Node* n = node("sprite.tint")) n->runAction(RepeatForever::create(Sequence::create(
                                                  {TintTo::create(0.5f, 40, 200, 90), TintTo::create(0.5f, 255, 120, 120)})));
        if (Node* n = node("sprite.flipX")) n->runAction(RepeatForever::create(Sequence::create(
                                                   {MoveBy::create(0.35f, Vec2(0, 21.5f)), MoveBy::create(0.35f, Vec2(0, -21.5f))})));
        if (Node* n = node("clip")) n->runAction(RepeatForever::create(Sequence::create(
                                           {MoveBy::create(0.6f, Vec2(37, 11)), MoveBy::create(0.6f, Vec2(-37, -11))})));
        if (Node* n = node("clip.rect")) {
            if (!n->getChildren().empty())
                n->getChildren().back()->runAction(RepeatForever::create(Sequence::create(
                    {MoveBy::create(0.5f, Vec2(-60, 3)), MoveBy::create(0.5f, Vec2(60, -3))})));
        }
    }
    static void step(Scene* s, int frame) {
        if (auto* n = dynamic_cast<Scale9Sprite*>(s->getChildByName("nine.small")))
            n->setPreferredSize({120.0f + (frame % 20) * 3.5f, 60.0f + (frame % 7) * 2.0f});
        if (frame % 9 == 0)
            if (auto* l = dynamic_cast<Label*>(s->getChildByName("label.kerning")))
                l->setString(frame % 18 ? "K e r n" : "Kern " + std::to_string(frame));
    }
};

TEST_P(PartialRedrawTest, EveryFrameHasThePixelsOfAWholeRedraw) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
    Director* d = Director::getInstance();
    auto scene = RenderTestScene::create();
    ASSERT_TRUE(scene);
    animate(scene.get());
    d->runWithScene(scene.get());
    const int frames = 75;
    for (int f = 0; f < frames; ++f) {
        step(scene.get(), f);
        d->mainLoop(1.0f / 60);
        expectSameAsWhole(scene.get(), *whole, f);
        if (HasFatalFailure()) return;
    }
    // Most frames drew only a part.
    const RenderStats& s = renderer->stats();
    EXPECT_GE(s.partialFrames, static_cast<uint64_t>(frames / 2));
    EXPECT_LT(s.redrawnPixels, static_cast<uint64_t>(frames) * c.w * c.h / 2);
    d->reset();
}

// A list scrolled frame after frame by amounts that are not whole pixels, down and back up, under
// a button and beside its scroll bar: most frames only move the last frame's pixels and draw
// what came into view, and every frame has the pixels of a whole redraw.
TEST_P(PartialRedrawTest, AScrolledListMovesTheLastFramesPixelsAndEqualsAWholeRedraw) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
    Director* d = Director::getInstance();
    SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(px);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            static_cast<uint32_t*>(px->pixels)[y * px->pitch / 4 + x] =
                (x + y) % 11 == 0 ? 0x00000000u : 0xff000000u | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8 | 0x80;
    Ptr<Texture2D> tile = Texture2D::createWithSurface(px);
    ASSERT_TRUE(tile);
    // As wide as the frame (its rows moved in whole bands) and narrower (row by row).
    for (const float width : {640.0f, 560.0f}) {
        SCOPED_TRACE(width);
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({24, 30, 44, 255}).get());
        auto list = ScrollView::create();
        list->setContentSize({width, 760});
        list->setPosition({(640 - width) / 2, 180});
        list->setInnerContainerSize({width, 2600});
        for (int i = 0; i < 26; ++i) {
            const float y = 2600.0f - 100.0f * static_cast<float>(i + 1);
            auto row = LayerColor::create({static_cast<uint8_t>(60 + i * 7), 90, 140, 255}, width - 40, 84);
            row->setPosition({20, y});
            list->addChild(row.get());
            auto icon = Sprite::createWithTexture(tile.get());
            icon->setPosition({70, y + 42});
            icon->setColor({255, static_cast<uint8_t>(150 + i * 4), 255});
            list->addChild(icon.get());
            auto name = Label::createWithTTF("Row " + std::to_string(i), RenderTestScene::kFont, 30);
            name->setPosition({260, y + 42});
            list->addChild(name.get());
        }
        scene->addChild(list.get());
        auto button = Sprite::createWithTexture(tile.get());
        button->setPosition({520, 300});
        button->setScale(2.0f);
        scene->addChild(button.get());
        if (d->getRunningScene()) d->replaceScene(scene.get());
        else d->runWithScene(scene.get());
        const uint64_t before = renderer->stats().shiftedFrames;
        const int frames = 60;
        for (int f = 0; f < frames; ++f) {
            const float t = static_cast<float>(f < 35 ? f : 70 - f);
            list->jumpToOffset({0, t * 23.7f});
            d->mainLoop(1.0f / 60);
            expectSameAsWhole(scene.get(), *whole, f);
            if (HasFatalFailure()) return;
        }
        // Unbaked, SDL scales the frame's copies itself, and how a clip cuts them changes their
        // pixels: those frames are drawn again, never moved.
        const uint64_t shifted = renderer->stats().shiftedFrames - before;
        if (c.baking) EXPECT_GE(shifted, static_cast<uint64_t>(frames / 2));
        else EXPECT_EQ(shifted, 0u);
    }
    d->reset();
}

// A fade over the whole of a still scene changes every pixel: the scene is kept as a layer
// and copied, not drawn again, and the frames still equal whole redraws; the same with the
// layer's texture made ahead.
TEST_P(PartialRedrawTest, AFadeOverAStillSceneCopiesTheSceneKeptAsALayer) {
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "layer made ahead" : "layer made by the fade");
        fadeOverAStillScene(ahead);
        if (HasFatalFailure()) return;
    }
}

void PartialRedrawTest::fadeOverAStillScene(bool layerAhead) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
    if (layerAhead) renderer->reserveLayer();
    Director* d = Director::getInstance();
    auto scene = RenderTestScene::create();
    ASSERT_TRUE(scene);
    auto shade = LayerColor::create({10, 30, 50, 0});
    shade->runAction(RepeatForever::create(Sequence::create({FadeTo::create(0.4f, 230), FadeTo::create(0.4f, 0)})));
    scene->addChild(shade.get(), 100);
    d->runWithScene(scene.get());
    std::vector<SdlCall> calls;
    size_t firstCalls = 0, lastCalls = 0;
    for (int f = 0; f < 30; ++f) {
        calls.clear();
        renderer->setCallLog(&calls);
        d->mainLoop(1.0f / 60);
        renderer->setCallLog(nullptr);
        if (f == 0) firstCalls = calls.size();
        lastCalls = calls.size();
        expectSameAsWhole(scene.get(), *whole, f);
        if (HasFatalFailure()) return;
    }
    // The scene's particles move, the rest is copied from the layer.
    EXPECT_LT(lastCalls * 3, firstCalls);
    d->reset();
}

// The test scene without its particles: nothing in it moves unless a test says so.
Ptr<RenderTestScene> stillScene() {
    auto scene = RenderTestScene::create();
    if (scene) scene->removeChildByName("particles");
    return scene;
}

int wholeFrameCopies(const std::vector<SdlCall>& calls, int w, int h) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [w, h](const SdlCall& c) {
        return c.kind == SdlCall::Kind::Copy && c.dst.x == 0 && c.dst.y == 0 && c.dst.w == w && c.dst.h == h;
    }));
}

// A fade that starts over a still scene, under a bar drawn above it: its first frame takes the
// layer from the picture already on the target (only where the bar was is the scene drawn
// again), so it issues far fewer calls than the scene drawn whole, and every frame still
// equals a whole redraw, also once the bar has moved off the part of the layer it covered.
TEST_P(PartialRedrawTest, AFadeStartingOverAStillSceneTakesItsLayerFromTheLastFrame) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
    Director* d = Director::getInstance();
    auto scene = stillScene();
    ASSERT_TRUE(scene);
    auto shade = LayerColor::create({10, 30, 50, 0});
    shade->runAction(Sequence::create({DelayTime::create(5.0f / 60), FadeTo::create(0.3f, 200)}));
    scene->addChild(shade.get(), 100);
    auto bar = LayerColor::create({200, 40, 40, 255}, 640, 60);
    bar->setPosition(0, 1136 - 60);
    scene->addChild(bar.get(), 101);
    d->runWithScene(scene.get());
    std::vector<SdlCall> calls;
    size_t firstCalls = 0, fadeCalls = 0;
    for (int f = 0; f < 14; ++f) {
        calls.clear();
        renderer->setCallLog(&calls);
        // The bar moves off what the layer keeps: the layer must not hold the bar.
        if (f == 10) bar->setPosition(0, 0);
        const uint8_t before = shade->getDisplayedOpacity();
        d->mainLoop(1.0f / 60);
        renderer->setCallLog(nullptr);
        if (f == 0) firstCalls = calls.size();
        if (before == 0 && shade->getDisplayedOpacity() > 0) fadeCalls = calls.size();
        expectSameAsWhole(scene.get(), *whole, f);
        if (HasFatalFailure()) return;
    }
    ASSERT_GT(fadeCalls, 0u);
    EXPECT_LT(fadeCalls * 3, firstCalls);
    d->reset();
}

// A scene's first frame drawn ahead, a band a call, while another scene runs: the frame that
// shows it copies that picture and draws nothing again, with the pixels of a whole redraw;
// moved after the picture was made, only what moved is drawn again.
TEST_P(PartialRedrawTest, APreparedPictureIsWhatTheScenesFirstFrameStartsFrom) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
    Director* d = Director::getInstance();
    for (bool moveAfter : {false, true}) {
        SCOPED_TRACE(moveAfter ? "moved after the picture" : "as prepared");
        auto before = Scene::create();
        before->addChild(LayerColor::create({90, 90, 90, 255}).get());
        if (d->getRunningScene()) d->replaceScene(before.get());
        else d->runWithScene(before.get());
        d->mainLoop(1.0f / 60);
        auto scene = stillScene();
        ASSERT_TRUE(scene);
        EXPECT_FALSE(renderer->preparePicture(*scene, 3));
        d->mainLoop(1.0f / 60);  // frames in between leave the picture alone
        EXPECT_FALSE(renderer->preparePicture(*scene, 3));
        EXPECT_FALSE(renderer->hasPicture());
        EXPECT_TRUE(renderer->preparePicture(*scene, 3));
        EXPECT_TRUE(renderer->hasPicture());
        d->mainLoop(1.0f / 60);
        if (moveAfter) scene->getChildByName("sprite.plain")->setPosition(Vec2(300, 500));
        d->replaceScene(scene.get());
        const uint64_t redrawn = renderer->stats().redrawnPixels;
        std::vector<SdlCall> calls;
        renderer->setCallLog(&calls);
        d->mainLoop(1.0f / 60);
        renderer->setCallLog(nullptr);
        expectSameAsWhole(scene.get(), *whole, 0);
        if (HasFatalFailure()) return;
        EXPECT_EQ(wholeFrameCopies(calls, c.w, c.h), 1);
        const uint64_t drawn = renderer->stats().redrawnPixels - redrawn;
        if (moveAfter) {
            EXPECT_GT(drawn, 0u);
            EXPECT_LT(drawn, static_cast<uint64_t>(c.w) * c.h / 4);
        } else {
            EXPECT_EQ(drawn, 0u);
        }
        EXPECT_FALSE(renderer->hasPicture());  // shown: let go
    }
    d->reset();
}

// The scene preparer: labels, bakes, then the picture a band a frame, the change after it (and
// not before the time asked for); a change made meanwhile wins over the one being prepared.
TEST_P(PartialRedrawTest, TheScenePreparerShowsAScenePreparedAndYieldsToAnotherChange) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
    Director* d = Director::getInstance();
    auto first = stillScene();
    d->runWithScene(first.get());
    d->mainLoop(1.0f / 60);
    const int most = ScenePreparer::framesFor(renderer->getFrameSize());
    for (float notBefore : {0.0f, 0.5f}) {
        SCOPED_TRACE(notBefore);
        auto next = Scene::create();
        auto label = Label::createWithTTF("Prepared", RenderTestScene::kFont, 40);
        ASSERT_TRUE(label);
        label->setPosition(Vec2(320, 568));
        next->addChild(LayerColor::create({20, 60, 20, 255}).get());
        next->addChild(label.get());
        ScenePreparer::replaceScene(next.get(), notBefore);
        EXPECT_EQ(ScenePreparer::preparing(), next.get());
        int frames = 0;
        while (d->getRunningScene() != next.get() && frames < most + 40) {
            d->mainLoop(1.0f / 60);
            ++frames;
        }
        ASSERT_EQ(d->getRunningScene(), next.get());
        EXPECT_LE(frames, std::max(most, static_cast<int>(notBefore * 60) + 1));
        EXPECT_GE(frames, static_cast<int>(notBefore * 60));
        EXPECT_EQ(ScenePreparer::preparing(), nullptr);
        // Drawn ahead: the frame that showed it made no texture and drew nothing again.
        EXPECT_EQ(renderer->stats().partialFrames > 0, true);
        expectSameAsWhole(next.get(), *whole, frames);
        if (HasFatalFailure()) return;
        const size_t textures = Texture2D::liveCount();
        const uint64_t redrawn = renderer->stats().redrawnPixels;
        d->mainLoop(1.0f / 60);
        EXPECT_EQ(Texture2D::liveCount(), textures);
        EXPECT_EQ(renderer->stats().redrawnPixels, redrawn);
    }
    // Another change while one is being prepared: the prepared one is dropped.
    auto dropped = stillScene();
    auto direct = Scene::create();
    ScenePreparer::replaceScene(dropped.get());
    d->mainLoop(1.0f / 60);
    d->replaceScene(direct.get());
    for (int f = 0; f < most + 2; ++f) d->mainLoop(1.0f / 60);
    EXPECT_EQ(d->getRunningScene(), direct.get());
    EXPECT_EQ(ScenePreparer::preparing(), nullptr);
    d->reset();
}

INSTANTIATE_TEST_SUITE_P(Frames, PartialRedrawTest,
                         ::testing::Values(PartialCase{"unit_scale", 640, 1136, true},
                                           PartialCase{"scaled", 360, 640, true},
                                           PartialCase{"scaled_unbaked", 360, 640, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

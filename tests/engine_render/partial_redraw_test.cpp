// partial_redraw_test.cpp: a frame drawn again only where it changed has exactly the pixels of
// the same frame drawn whole: the render test scene (every node kind, stencil and rectangle
// clips, particles) with a move, a turn, a zoom, a fade, a tint, a resized nine-slice, a label
// changing and a stencil moving, drawn both ways frame after frame and compared pixel for pixel.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/SdlRenderer.h"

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

// A fade over the whole of a still scene changes every pixel: the scene is kept as a layer
// and copied, not drawn again, and the frames still equal whole redraws.
TEST_P(PartialRedrawTest, AFadeOverAStillSceneCopiesTheSceneKeptAsALayer) {
    const PartialCase& c = GetParam();
    auto whole = partialBesideWhole(c);
    ASSERT_TRUE(whole);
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

INSTANTIATE_TEST_SUITE_P(Frames, PartialRedrawTest,
                         ::testing::Values(PartialCase{"unit_scale", 640, 1136, true},
                                           PartialCase{"scaled", 360, 640, true},
                                           PartialCase{"scaled_unbaked", 360, 640, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

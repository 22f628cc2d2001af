// ScrollViewTest.cpp: dragging, bounce back, inertia, timed scrolls and cancelled children.
#include <cmath>

#include "../engine_render/PictureCompare.h"
#include "UiTestSupport.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

using eng::Button;
using eng::ScrollView;
using eng::Size;
using eng::Vec2;
using eng::Widget;

namespace {

class ScrollViewTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        view_ = ScrollView::create();
        view_->setContentSize(Size(300, 400));
        view_->setInnerContainerSize(Size(300, 1200));
        view_->setPosition(100, 100);
        view_->setBounceEnabled(true);
        scene()->addChild(view_.get());
        step();
    }
    float offsetY() const { return view_->getScrollOffset().y; }
    eng::Ptr<ScrollView> view_;
};

}  // namespace

TEST_F(ScrollViewTest, StartsAtTheTopWithTheRightRange) {
    EXPECT_FLOAT_EQ(offsetY(), 0);
    EXPECT_FLOAT_EQ(view_->getMaxScrollOffset().y, 800);
    // The top of the content is at the top of the view.
    EXPECT_FLOAT_EQ(view_->getInnerContainerPosition().y, 400 - 1200);
}

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFinger) {
    view_->setInertiaScrollEnabled(false);
    int began = 0, ended = 0;
    view_->addEventListener([&](eng::Ref*, ScrollView::EventType t) {
        began += t == ScrollView::EventType::SCROLLING_BEGAN;
        ended += t == ScrollView::EventType::SCROLLING_ENDED;
    });
    // Finger up by 200: the content follows, less the distance before the drag started.
    drag({250, 200}, {250, 400}, 20);
    EXPECT_GT(offsetY(), 200 - ScrollView::kDragThreshold - 25);
    EXPECT_LE(offsetY(), 200.5f);
    float settled = offsetY();
    stepSeconds(1);
    EXPECT_FLOAT_EQ(offsetY(), settled);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(ScrollViewTest, DragPastTheTopBouncesBack) {
    view_->setInertiaScrollEnabled(false);
    drag({250, 400}, {250, 200}, 20, false);  // finger down: content pulled past the top
    float pulled = view_->getInnerContainerPosition().y;
    EXPECT_LT(pulled, 400 - 1200 - 20);
    // Past the bound the content moves at half the finger's speed.
    EXPECT_GT(pulled, 400 - 1200 - 200);
    up({250, 200});
    EXPECT_TRUE(view_->isAutoScrolling());
    stepSeconds(ScrollView::kBounceBackTime / 2);
    float midway = view_->getInnerContainerPosition().y;
    EXPECT_GT(midway, pulled);
    EXPECT_LT(midway, -800.0f);
    stepSeconds(ScrollView::kBounceBackTime);
    EXPECT_FLOAT_EQ(offsetY(), 0);
    EXPECT_FALSE(view_->isAutoScrolling());
}

TEST_F(ScrollViewTest, WithoutBounceTheContentStopsAtTheEdge) {
    view_->setBounceEnabled(false);
    view_->setInertiaScrollEnabled(false);
    drag({250, 400}, {250, 200}, 10);
    EXPECT_FLOAT_EQ(offsetY(), 0);
    view_->jumpToBottom();
    drag({250, 200}, {250, 450}, 10);
    EXPECT_FLOAT_EQ(offsetY(), 800);
}

TEST_F(ScrollViewTest, AFlickGlidesOnAndStopsInsideTheBounds) {
    drag({250, 150}, {250, 450}, 6);
    float atRelease = offsetY();
    stepSeconds(0.2f);
    EXPECT_GT(offsetY(), atRelease + 20);
    stepSeconds(4);
    EXPECT_FALSE(view_->isAutoScrolling());
    EXPECT_GE(offsetY(), 0);
    EXPECT_LE(offsetY(), 800);
}

TEST_F(ScrollViewTest, TimedScrollAndJump) {
    view_->scrollToOffset({0, 600}, 1.0f, false);
    stepSeconds(0.5f);
    EXPECT_NEAR(offsetY(), 300, 15);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(offsetY(), 600);
    view_->jumpToOffset({0, 5000});
    EXPECT_FLOAT_EQ(offsetY(), 800);
    view_->jumpToPercentVertical(25);
    EXPECT_FLOAT_EQ(offsetY(), 200);
    view_->scrollToTop(0.3f);
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(offsetY(), 0);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainer) {
    auto b = Widget::create();
    b->setName("tile");
    view_->addChild(b.get());
    EXPECT_EQ(b->getParent(), view_->getInnerContainer());
    EXPECT_EQ(view_->getChildByName("tile"), b.get());
    EXPECT_EQ(view_->getChildrenCount(), 1u);
}

TEST_F(ScrollViewTest, DraggingAcrossAButtonCancelsItAndScrolls) {
    view_->setInertiaScrollEnabled(false);
    auto button = Button::create();
    button->setContentSize(Size(200, 100));
    // Inner coordinates: near the top of the content, on screen at about y 400.
    button->setPosition(150, 1200 - 100);
    view_->addChild(button.get());
    std::vector<Widget::TouchEventType> events;
    int clicks = 0;
    button->addTouchEventListener([&](eng::Ref*, Widget::TouchEventType t) { events.push_back(t); });
    button->addClickEventListener([&](eng::Ref*) { ++clicks; });
    step();

    drag({250, 400}, {250, 560}, 16);
    EXPECT_EQ(clicks, 0);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), Widget::TouchEventType::BEGAN);
    EXPECT_EQ(events.back(), Widget::TouchEventType::CANCELED);
    EXPECT_EQ(std::count(events.begin(), events.end(), Widget::TouchEventType::CANCELED), 1);
    EXPECT_GT(offsetY(), 100);
    EXPECT_FALSE(button->isHighlighted());

    // A tap on it still clicks.
    events.clear();
    view_->jumpToTop();
    step();
    tap({250, 400});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                           Widget::TouchEventType::ENDED}));
}

TEST_F(ScrollViewTest, ChildrenOutsideTheViewTakeNoTouches) {
    auto button = Button::create();
    button->setContentSize(Size(200, 100));
    button->setPosition(150, 750);  // just below the visible window, still on screen
    view_->addChild(button.get());
    int clicks = 0;
    button->addClickEventListener([&](eng::Ref*) { ++clicks; });
    step();
    // On screen it spans y 0..100, under the view (which starts at y 100).
    Vec2 world = button->convertToWorldSpace(Vec2(100, 50));
    tap(world);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollViewTest, DrawsOnlyInsideItsRectangle) {
    auto r = eng::OffscreenRenderer::create(640, 960);
    ASSERT_TRUE(r);
    eng::Director::getInstance()->setRenderer(r.get());
    // A red layer far larger than the view, inside the content.
    auto red = eng::LayerColor::create(eng::Color4B{255, 0, 0, 255}, 2000, 2000);
    red->setPosition(-500, -500);
    view_->addChild(red.get());
    step();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
    auto at = [&](int x, int yUp) { return px[static_cast<size_t>(h - 1 - yUp) * w + x] & 0xffffff; };
    EXPECT_EQ(at(250, 300), 0xff0000u);  // inside the view (100..400 x 100..500)
    EXPECT_NE(at(50, 300), 0xff0000u);   // left of it
    EXPECT_NE(at(250, 600), 0xff0000u);  // above it
    view_->setClippingEnabled(false);
    view_->jumpToOffset({0, 1});  // something changed: draw again
    step();
    ASSERT_TRUE(r->readPixels(px, w, h));
    EXPECT_EQ(at(250, 600), 0xff0000u);
    eng::Director::getInstance()->setRenderer(nullptr);
}

namespace {
// A gradient and half-transparent patches crossing every edge of the view's window
// (world 100..400 x 100..500), added to `parent` whose origin is at world `origin`.
void addCrossingContent(eng::Node* parent, Vec2 origin) {
    auto back = eng::LayerGradient::create(eng::Color4B{20, 120, 220, 255}, eng::Color4B{240, 200, 40, 255});
    back->setContentSize(Size(500, 600));
    back->setPosition(Vec2(0, 0) - origin);
    parent->addChild(back.get());
    const Vec2 spots[] = {{60, 200}, {360, 330}, {220, 70}, {180, 470}, {70, 460}, {370, 80}};
    for (int i = 0; i < 6; ++i) {
        auto patch = eng::LayerColor::create(eng::Color4B{200, 30, 90, static_cast<uint8_t>(80 + 30 * i)}, 90, 70);
        patch->setPosition(spots[i] - origin);
        parent->addChild(patch.get());
    }
}

std::vector<uint32_t> grab(eng::OffscreenRenderer& r) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    r.readPixels(px, w, h);
    return px;
}
}  // namespace

TEST_F(ScrollViewTest, ScissorClipDrawsWhatAStencilOfTheViewDraws) {
    // A frame smaller than the design, so the view's edges fall between design units.
    auto* d = eng::Director::getInstance();
    auto r = eng::OffscreenRenderer::create(512, 768);
    ASSERT_TRUE(r);
    d->setFrameSize(Size(512, 768));
    d->setDesignResolutionSize(640, 960);
    d->setRenderer(r.get());
    view_->setScrollBarEnabled(false);
    view_->jumpToOffset({0, 0.35f});
    step();
    addCrossingContent(view_.get(), view_->getInnerContainer()->convertToWorldSpace(Vec2(0, 0)));
    step();
    r->stats() = {};
    view_->getInnerContainer()->setOpacity(254);  // something changed: draw again
    view_->getInnerContainer()->setOpacity(255);
    step();
    EXPECT_EQ(r->stats().clips, 0u);  // no offscreen pass for an unturned view
    std::vector<uint32_t> scissored = grab(*r);

    EXPECT_GT(r->stats().framesDrawn, 0u);
    // The same content at the same place, clipped by a stencil rectangle of the view.
    view_->removeFromParent();
    auto stencil = eng::LayerColor::create(eng::Color4B{255, 255, 255, 255}, 300, 400);
    stencil->setPosition(100, 100);
    auto clip = eng::ClippingNode::create(stencil.get());
    addCrossingContent(clip.get(), Vec2(0, 0));
    scene()->addChild(clip.get());
    step();
    EXPECT_GT(r->stats().clips, 0u);
    std::vector<uint32_t> stencilled = grab(*r);
    ASSERT_EQ(scissored.size(), stencilled.size());
    EXPECT_EQ(rt::nearMismatches(scissored, stencilled, 512, 768), 0u);
    EXPECT_EQ(rt::nearMismatches(stencilled, scissored, 512, 768), 0u);
    d->setRenderer(nullptr);
}

TEST_F(ScrollViewTest, ATurnedViewStillClipsToItsShape) {
    auto r = eng::OffscreenRenderer::create(640, 960);
    ASSERT_TRUE(r);
    eng::Director::getInstance()->setRenderer(r.get());
    auto red = eng::LayerColor::create(eng::Color4B{255, 0, 0, 255}, 2000, 2000);
    red->setPosition(-500, -500);
    view_->addChild(red.get());
    view_->setAnchorPoint(Vec2(0.5f, 0.5f));
    view_->setPosition(320, 480);
    view_->setRotation(45);
    step();
    std::vector<uint32_t> px = grab(*r);
    auto at = [&](int x, int yUp) { return px[static_cast<size_t>(960 - 1 - yUp) * 640 + x] & 0xffffff; };
    EXPECT_EQ(at(320, 480), 0xff0000u);
    // Inside the turned view's bounding box but outside the view itself.
    EXPECT_NE(at(320 - 240, 480 + 240), 0xff0000u);
    EXPECT_GT(r->stats().clips, 0u);
    eng::Director::getInstance()->setRenderer(nullptr);
}

// DirectorSceneTest.cpp: scene changes at frame boundaries with exit-then-enter order,
// cleanup of replaced and popped scenes, redraw skipping, design resolution, clock use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

using namespace eng;
using coretest::LogNode;
using coretest::LogScene;
using Log = std::vector<std::string>;

namespace {

// Drives the director through scene changes and compares the order of life-cycle calls with an
// expected log. Requests such as replaceScene or popScene only note what is wanted; the following
// frame carries it out, so the tests look at the log both before and after a frame. The scenes and
// their children write to one log owned by the fixture. Unlike the shared core fixture, this one
// starts with no scene running, so that the very first entry can be observed too. Later tests
// cover redraw counts, resolution mapping, the clock and pausing.
class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::getInstance().setVirtual(true);
        d = Director::getInstance();
        d->reset();
    }
    // The reset must come while the log still exists, since scenes that are taken down write their
    // exit and cleanup entries through a pointer to it.
    void TearDown() override { d->reset(); }
    // One child is enough to show that a call reaches the tree. Nodes log before they call their
    // base class, so a parent's entry stands before its child's.
    Ptr<LogScene> make(const std::string& name) {
        auto s = LogScene::create(name, &log);
        s->addChild(LogNode::create(name + ".child", &log));
        return s;
    }
    void frame() { d->mainLoop(1 / 60.0f); }
    Director* d = nullptr;
    Log log;
};

TEST_F(Scenes, RunWithSceneEntersAtTheFirstFrame) {
    auto a = make("A");
    d->runWithScene(a);
    EXPECT_TRUE(log.empty());
    // The request alone does not make the scene current; there is no running scene until the
    // frame.
    EXPECT_EQ(d->getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(log, (Log{"enter:A", "enter:A.child"}));
    EXPECT_EQ(d->getRunningScene(), a.get());
    EXPECT_TRUE(a->isRunning());
}

TEST_F(Scenes, ReplaceExitsAndCleansTheOldThenEntersTheNew) {
    auto a = make("A"), b = make("B");
    d->runWithScene(a);
    frame();
    log.clear();
    d->replaceScene(b);
    EXPECT_TRUE(log.empty());  // only at the frame boundary
    EXPECT_EQ(d->getRunningScene(), a.get());
    frame();
    EXPECT_EQ(log, (Log{"exit:A", "exit:A.child", "cleanup:A", "cleanup:A.child", "enter:B", "enter:B.child"}));
    // The new scene takes the old one's place on the stack, so the count does not grow.
    EXPECT_EQ(d->getSceneCount(), 1u);
}

TEST_F(Scenes, PushKeepsTheOldSceneAndPopReturnsToIt) {
    auto a = make("A"), b = make("B");
    d->runWithScene(a);
    frame();
    int aTicks = 0;
    a->schedule([&](float) { ++aTicks; }, "tick");
    log.clear();
    d->pushScene(b);
    frame();
    // There is no cleanup entry for A: a covered scene exits but keeps its schedules, which is why
    // its ticks can go on after the pop.
    EXPECT_EQ(log, (Log{"exit:A", "exit:A.child", "enter:B", "enter:B.child"}));
    EXPECT_EQ(d->getSceneCount(), 2u);
    // Read after the frame that did the push, so it makes no difference whether A ticked once more
    // in that frame.
    int before = aTicks;
    frame();
    EXPECT_EQ(aTicks, before);  // paused while covered, not cleaned
    log.clear();
    d->popScene();
    frame();
    EXPECT_EQ(log, (Log{"exit:B", "exit:B.child", "cleanup:B", "cleanup:B.child", "enter:A", "enter:A.child"}));
    EXPECT_EQ(d->getRunningScene(), a.get());
    // One more frame after the return, so the check does not depend on whether A already ticks in
    // the frame in which it enters.
    frame();
    EXPECT_GT(aTicks, before);
    EXPECT_TRUE(a->isScheduled("tick"));
}

TEST_F(Scenes, PopToRootCleansEverySceneAbove) {
    auto a = make("A"), b = make("B"), c = make("C");
    d->runWithScene(a);
    frame();
    d->pushScene(b);
    frame();
    d->pushScene(c);
    frame();
    log.clear();
    d->popToRootScene();
    frame();
    // B exited when C was pushed over it, so it now gets its cleanup without a second exit. The
    // scenes go from the top down, and the root enters last.
    EXPECT_EQ(log, (Log{"exit:C", "exit:C.child", "cleanup:C", "cleanup:C.child", "cleanup:B", "cleanup:B.child",
                        "enter:A", "enter:A.child"}));
    EXPECT_EQ(d->getSceneCount(), 1u);
}

TEST_F(Scenes, AReplaceAskedFromACallbackWaitsForTheTickToUnwind) {
    auto a = make("A"), b = make("B");
    d->runWithScene(a);
    frame();
    log.clear();
    bool aStillRunningAfterRequest = false;
    // With a delay of 0 the callback fires in the next frame. It runs inside A's own tick, where
    // an immediate replacement would tear down the scene that is still being stepped.
    a->scheduleOnce([&](float) {
        d->replaceScene(b);
        aStillRunningAfterRequest = a->isRunning();
        log.push_back("callback done");
    }, 0, "go");
    frame();
    EXPECT_TRUE(aStillRunningAfterRequest);
    ASSERT_FALSE(log.empty());
    // If the old scene had exited during the callback, its exit entry would come first.
    EXPECT_EQ(log.front(), "callback done");
    EXPECT_EQ(d->getRunningScene(), b.get());
}

TEST_F(Scenes, PoppingTheLastSceneEndsTheDirector) {
    auto a = make("A");
    d->runWithScene(a);
    frame();
    log.clear();
    d->popScene();
    // The director reports its end right after the request, but the scene is taken down only in
    // the next frame.
    EXPECT_TRUE(d->hasEnded());
    frame();
    EXPECT_EQ(log, (Log{"exit:A", "exit:A.child", "cleanup:A", "cleanup:A.child"}));
    EXPECT_EQ(d->getRunningScene(), nullptr);
}

TEST_F(Scenes, AnUnchangedFrameIsNotRedrawn) {
    auto a = make("A");
    d->runWithScene(a);
    frame();
    auto* child = a->getChildren()[0].get();
    // The baseline after the first frame. The last check of this test counts on it being 1, equal
    // to the number of frames run so far.
    uint64_t drawn = d->getDrawnFrames();
    frame();
    frame();
    EXPECT_EQ(d->getDrawnFrames(), drawn);
    EXPECT_FALSE(d->needsRedraw());
    child->setPosition(1, 2);
    EXPECT_TRUE(d->needsRedraw());
    frame();
    EXPECT_EQ(d->getDrawnFrames(), drawn + 1);
    child->setPosition(1, 2);  // same value: nothing changed
    frame();
    EXPECT_EQ(d->getDrawnFrames(), drawn + 1);
    // Skipped frames still count as frames: two idle, one changed and one with the same value make
    // four, of which only one was drawn.
    EXPECT_EQ(d->getTotalFrames(), drawn + 4);
}

TEST_F(Scenes, InvisibleNodesAreNotDrawn) {
    auto a = make("A");
    auto n = LogNode::create("n");
    auto kid = LogNode::create("kid");
    n->addChild(kid);
    a->addChild(n);
    d->runWithScene(a);
    frame();
    EXPECT_EQ(n->draws, 1);
    EXPECT_EQ(kid->draws, 1);
    // Only the parent is hidden. The child's own flag is untouched, yet it must not be drawn
    // either.
    n->setVisible(false);
    frame();
    EXPECT_EQ(n->draws, 1);
    EXPECT_EQ(kid->draws, 1);
    EXPECT_GT(kid->getDrawOrder(), n->getDrawOrder());  // still ordered for touches
}

TEST_F(Scenes, DesignResolutionStretchesToTheFrame) {
    // Width and height scale separately: 1280 / 640 = 2 and 1704 / 1136 = 1.5. The reverse mapping
    // divides, so the frame point (640, 852) becomes (320, 568). Sizes asked of the director stay
    // in design units.
    d->setFrameSize(Size(1280, 1704));
    d->setDesignResolutionSize(640, 1136);
    AffineTransform t = d->getDesignToFrameTransform();
    EXPECT_FLOAT_EQ(t.a, 2.0f);
    EXPECT_FLOAT_EQ(t.d, 1.5f);
    EXPECT_EQ(t.apply(Vec2(640, 1136)), Vec2(1280, 1704));
    EXPECT_EQ(d->frameToDesign(Vec2(640, 852)), Vec2(320, 568));
    EXPECT_EQ(d->getVisibleSize(), Size(640, 1136));
    EXPECT_EQ(d->getWinSize(), Size(640, 1136));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));
    // A new scene takes the design size as its content size, so the resolution has to be set
    // before the scene is created.
    auto s = Scene::create();
    EXPECT_EQ(s->getContentSize(), Size(640, 1136));
    d->setContentScaleFactor(2);
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 2);
}

TEST_F(Scenes, MainLoopAdvancesTheVirtualClock) {
    Clock& c = Clock::getInstance();
    c.setWallTime(1700000000.0);
    double t0 = c.now();
    // No scene is running here; the loop still advances the clock and counts its frames.
    for (int i = 0; i < 30; ++i) d->mainLoop(1 / 60.0f);
    EXPECT_NEAR(c.now() - t0, 0.5, 1e-6);
    // The wall time moves along with the virtual clock. Doubles of this size lie about 2.4e-7
    // apart, so the tolerance cannot be much tighter.
    EXPECT_NEAR(c.wallTime(), 1700000000.5, 1e-6);
    EXPECT_FLOAT_EQ(d->getDeltaTime(), 1 / 60.0f);
    EXPECT_EQ(d->getTotalFrames(), 30u);
}

TEST_F(Scenes, StoppedAnimationOnlyDrainsTheQueue) {
    auto a = make("A");
    d->runWithScene(a);
    frame();
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "t");
    d->stopAnimation();
    frame();
    frame();
    EXPECT_EQ(ticks, 0);
    d->startAnimation();
    frame();
    // Only the current frame ticks; the two frames that passed while stopped are not made up for.
    EXPECT_EQ(ticks, 1);
    d->pause();
    frame();
    EXPECT_EQ(ticks, 1);
    d->resume();
    frame();
    EXPECT_EQ(ticks, 2);
    d->setAnimationInterval(1 / 30.0);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1 / 30.0);
}

}  // namespace

// SchedulerTest.cpp: timers by key on the virtual clock: one-shot, repeat, delay, replace,
// unschedule from inside, pause and resume, update hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Scheduler.h"

using namespace eng;
using coretest::CoreTest;

namespace {

// Drives the scheduler through whole director frames with a fixed time step, so the frame in which
// a timer fires can be worked out by hand. Timers are identified by a target address and a key;
// the tests use either a node or the address of a local int as the target. Callbacks record what
// they did in local counters or logs, which outlive the frames that run them. The node tests also
// tie timers to the scene: they wait until the node is running and go at cleanup.
class SchedulerT : public CoreTest {
protected:
    Scheduler& sched() { return *director->getScheduler(); }
    // Frame numbers (1-based, from now) at which the callback ran.
    std::vector<int> runFrames(int frames, float dt, std::vector<int>& hits) {
        for (frame_ = 1; frame_ <= frames; ++frame_) director->mainLoop(dt);
        return hits;
    }
    int frame_ = 0;
};

// One row of the table: the timer's settings and the frames in which it must fire. PrintTo makes a
// failing case show its name.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<int> frames;  // at 0.1 s a frame, over 10 frames
    friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }
};

class TimerRuns : public SchedulerT, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerRuns, RunAtTheirTimes) {
    const auto& c = GetParam();
    std::vector<int> hits;
    int dummy = 0;
    // The callback reads frame_ while runFrames is advancing it, so a hit records the current
    // frame. The target dummy serves purely as an identity.
    sched().schedule([&](float) { hits.push_back(frame_); }, &dummy, c.interval, c.repeat, c.delay, false, "t");
    EXPECT_EQ(runFrames(10, 0.1f, hits), c.frames);
}

// The repeat count is the number of runs after the first, so 2 gives three runs. A delay replaces
// the first interval: 0.45 s is reached in frame 5, and the 0.2 s interval then gives frames 7 and
// 9. An interval of 0 means once a frame.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerRuns,
    ::testing::Values(TimerCase{"EveryFrame", 0, Scheduler::REPEAT_FOREVER, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      TimerCase{"Interval3", 0.3f, Scheduler::REPEAT_FOREVER, 0, {3, 6, 9}},
                      TimerCase{"Repeat2", 0.2f, 2, 0, {2, 4, 6}},
                      TimerCase{"DelayThenInterval", 0.2f, 2, 0.45f, {5, 7, 9}},
                      TimerCase{"OneShot", 0, 0, 0.5f, {5}},
                      TimerCase{"OneShotNoDelay", 0, 0, 0, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerT, OneShotByKeyOnANode) {
    auto n = Node::create();
    scene->addChild(n);
    int runs = 0;
    n->scheduleOnce([&](float) { ++runs; }, 0.5f, "once");
    EXPECT_TRUE(n->isScheduled("once"));
    // Four frames make 0.4 s, just short of the 0.5 s delay; the fifth reaches it and also frees
    // the key.
    step(4, 0.1f);
    EXPECT_EQ(runs, 0);
    step(1, 0.1f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(n->isScheduled("once"));
    step(10, 0.1f);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerT, ReschedulingAKeyReplacesTheTimerAndRestartsItsTime) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<std::string> log;
    n->schedule([&](float) { log.push_back("old"); }, 0.3f, "k");
    step(2, 0.1f);
    // The replacement starts from zero at 0.2 s, so it is due at 0.7 s, which is the seventh
    // frame.
    n->schedule([&](float) { log.push_back("new"); }, 0.5f, "k");
    EXPECT_EQ(sched().timerCount(), 1u);
    step(4, 0.1f);  // 0.6 s: the old one would have run at 0.3 and 0.6
    EXPECT_TRUE(log.empty());
    step(1, 0.1f);  // 0.5 s after the new schedule
    EXPECT_EQ(log, std::vector<std::string>{"new"});
}

TEST_F(SchedulerT, ReschedulingTheOneShotFromItsOwnCallback) {
    auto n = Node::create();
    scene->addChild(n);
    int runs = 0;
    // A named std::function, because the lambda has to pass itself on; it is captured by reference
    // and must outlive the timer.
    std::function<void(float)> again = [&](float) {
        // The key is reused while its old one-shot is still running. Finishing the old timer must
        // not remove the new one, or the count would stop at 1 instead of reaching 3 at 0.6 s.
        if (++runs < 3) n->scheduleOnce(again, 0.2f, "retry");
    };
    n->scheduleOnce(again, 0.2f, "retry");
    step(10, 0.1f);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(n->isScheduled("retry"));
}

TEST_F(SchedulerT, UnscheduleInsideItsOwnCallback) {
    auto n = Node::create();
    scene->addChild(n);
    int runs = 0;
    n->schedule([&](float) {
        // The timer goes away during its own call, so the scheduler must cope with losing the
        // entry it is running.
        if (++runs == 3) n->unschedule("self");
    }, 0.1f, "self");
    step(10, 0.1f);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(n->isScheduled("self"));
}

TEST_F(SchedulerT, UnscheduleALaterTimerFromAnEarlierOneInTheSameTick) {
    int a = 0, b = 0, target = 0;
    // The first timer runs before the second because it was scheduled first, and removes it before
    // its turn in that same tick. On later ticks the key is already gone, and unscheduling it
    // again does nothing.
    sched().schedule([&](float) {
        ++a;
        sched().unschedule("b", &target);
    }, &target, 0, false, "a");
    sched().schedule([&](float) { ++b; }, &target, 0, false, "b");
    step(3, 0.1f);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
}

TEST_F(SchedulerT, ATimerScheduledDuringATickFirstRunsInTheNext) {
    int target = 0, inner = 0;
    sched().schedule([&](float) {
        // The new timer has no delay and would be due at once; it must still wait, or a callback
        // that reschedules itself could keep one tick going forever.
        sched().schedule([&](float) { ++inner; }, &target, 0, 0, 0, false, "inner");
    }, &target, 0, 0, 0, false, "outer");
    step(1, 0.1f);
    EXPECT_EQ(inner, 0);
    step(1, 0.1f);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerT, PausedTargetSkipsAndResumesWithoutCatchingUp) {
    int target = 0, runs = 0;
    sched().schedule([&](float) { ++runs; }, &target, 0.2f, false, "p");
    step(2, 0.1f);
    EXPECT_EQ(runs, 1);
    sched().pauseTarget(&target);
    EXPECT_TRUE(sched().isTargetPaused(&target));
    step(10, 0.1f);
    EXPECT_EQ(runs, 1);
    sched().resumeTarget(&target);
    // Paused time does not count: the 1.0 s spent paused adds nothing, and a full 0.2 s, two
    // frames, must pass after resuming.
    step(1, 0.1f);
    EXPECT_EQ(runs, 1);
    step(1, 0.1f);
    EXPECT_EQ(runs, 2);
}

TEST_F(SchedulerT, NodeTimersWaitForTheSceneAndStopAtCleanup) {
    auto n = Node::create();
    int runs = 0;
    // The node is not in the scene yet, so its timer exists but stays paused. The three frames
    // before it joins are not made up later.
    n->schedule([&](float) { ++runs; }, 0.1f, "t");
    step(3, 0.1f);
    EXPECT_EQ(runs, 0);
    scene->addChild(n);
    step(3, 0.1f);
    EXPECT_EQ(runs, 3);
    n->removeFromParent();
    // Removal with cleanup deletes the timer rather than pausing it.
    EXPECT_FALSE(n->isScheduled("t"));
    step(3, 0.1f);
    EXPECT_EQ(runs, 3);
}

// A node whose update hook logs its name and sums the time it was given. The log is borrowed and
// must outlive the node; create() sets it before the hook can be scheduled.
class Updater : public Node {
public:
    static Ptr<Updater> create(std::vector<std::string>* log, std::string name) {
        Ptr<Updater> u(new Updater());
        u->log_ = log;
        u->setName(name);
        return u;
    }
    void update(float dt) override {
        log_->push_back(getName());
        total += dt;
    }
    float total = 0;

private:
    std::vector<std::string>* log_;
};

TEST_F(SchedulerT, UpdateHooksRunByPriorityBeforeTimers) {
    std::vector<std::string> log;
    auto a = Updater::create(&log, "a"), b = Updater::create(&log, "b");
    scene->addChild(a);
    scene->addChild(b);
    int target = 0;
    sched().schedule([&](float) { log.push_back("timer"); }, &target, 0, false, "t");
    // Lower numbers run first, so b at -1 comes before a at 5 although it is registered later. The
    // timer was scheduled before both and still runs after them.
    sched().scheduleUpdate(a, 5);
    sched().scheduleUpdate(b, -1);
    step(1, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "timer"}));
    EXPECT_FLOAT_EQ(a->total, 0.25f);
    b->unscheduleUpdate();
    log.clear();
    step(1, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "timer"}));
}

TEST_F(SchedulerT, PerformInMainThreadRunsAtTheNextFrame) {
    int runs = 0;
    // The function is queued rather than called, even though this already is the thread that runs
    // the frames.
    Scheduler::performFunctionInMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    step(1, 0.1f);
    EXPECT_EQ(runs, 1);
}

}  // namespace

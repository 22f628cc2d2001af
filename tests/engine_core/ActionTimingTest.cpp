// ActionTimingTest.cpp: actions on the virtual clock: exact ends, carried time, composites,
// eases, tags and ownership.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CoreFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/AutoreleasePool.h"

using namespace eng;
using coretest::CoreTest;

namespace {

// Runs actions on nodes of a live scene and checks positions, opacity, counters and object
// lifetimes after chosen amounts of frame time. A test hands an action to a node with runAction,
// then steps the director by a given dt, so the results depend on the frame times passed in and
// not on real time. Time left over when one part of a sequence ends must flow into the next part,
// and many expected values rest on that. Two parameterised suites repeat one body over frame
// lengths and easing curves. Small helper classes record destruction or the values an action sets.
struct SeqCase {
    float dt;
    int fireFrame;  // the frame whose end reaches 0.3 s
    // Found by gtest through argument-dependent lookup, so a failing case is reported by its dt
    // and not as raw bytes.
    friend void PrintTo(const SeqCase& c, std::ostream* os) { *os << c.dt; }
};

class SequenceTiming : public CoreTest, public ::testing::WithParamInterface<SeqCase> {};

// MoveTo 0.2 s, DelayTime 0.1 s, CallFunc: the call fires in the frame that reaches 0.3 s,
// not one frame late (lost leftover time) nor early, with the node exactly at its end point.
TEST_P(SequenceTiming, CallFiresAtThreeTenthsWithNodeAtEnd) {
    const Vec2 end(123.4f, -56.7f);
    auto node = Node::create();
    node->setPosition(10.3f, 20.9f);
    scene->addChild(node);
    int firedAt = -1, frame = 0;
    Vec2 posAtCall;
    node->runAction(Sequence::create({MoveTo::create(0.2f, end), DelayTime::create(0.1f), CallFunc::create([&] {
                                          // The lambda captures by reference, so it reads the
                                          // value the loop counter has at the moment of the call.
                                          // The position is copied here too, because a later frame
                                          // could hide a node that was not yet at its end.
                                          firedAt = frame;
                                          posAtCall = node->getPosition();
                                      })}));
    // SetUp has already entered the scene with a zero-length frame, so frame 1 is the first to
    // carry time. The cap of 40 ends the loop if the call never fires; firedAt then stays -1 and
    // the check below fails.
    for (frame = 1; frame <= 40 && firedAt < 0; ++frame) director->mainLoop(GetParam().dt);
    EXPECT_EQ(firedAt, GetParam().fireFrame);
    EXPECT_EQ(posAtCall, end);
    // The call is the last part, so the sequence must be gone in the same frame that fired it, not
    // one frame later.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Some steps divide 0.3 s evenly and some overshoot. With 0.07, four frames give 0.28 and the
// fifth gives 0.35, so the call belongs to frame 5. With 1.0, the move, the delay and the call all
// have to complete within a single frame.
INSTANTIATE_TEST_SUITE_P(FrameSteps, SequenceTiming,
                         ::testing::Values(SeqCase{1 / 60.0f, 18}, SeqCase{1 / 30.0f, 9}, SeqCase{0.1f, 3},
                                           SeqCase{0.05f, 6}, SeqCase{0.07f, 5}, SeqCase{0.3f, 1},
                                           SeqCase{0.25f, 2}, SeqCase{1.0f, 1}));

class Actions : public CoreTest {
protected:
    // The node joins the running scene at once, so an action run on it advances with the next
    // step. The scene keeps its own reference, which lets a test drop the returned one.
    Ptr<Node> node() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
};

TEST_F(Actions, MoveIsLinearAndCarriesLeftoverIntoNextPart) {
    auto n = node();
    // The two moves use different axes, so x shows the progress of the first part and y that of
    // the second.
    n->runAction(Sequence::create({MoveTo::create(0.2f, Vec2(100, 0)), MoveBy::create(0.2f, Vec2(0, 100))}));
    step(1, 0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    // 0.1 s more ends the first move; the next 0.05 s already moves up a quarter.
    step(1, 0.15f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    EXPECT_FLOAT_EQ(n->getPositionY(), 25);
}

TEST_F(Actions, ActionRunInsideACallStartsWhenItIsRun) {
    // A move started by a call at 0.1 s must end at 0.2 s, not be stepped with the frame that
    // ran the call.
    auto n = node();
    // The inner move is added while the manager is in the middle of stepping this node's actions,
    // so the test also covers adding to a node that is being stepped.
    n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                       n->runAction(MoveTo::create(0.1f, Vec2(10, 0)));
                                   })}));
    step(1, 0.1f);
    // The frame that ran the call has used its 0.1 s on the delay. If the new move were stepped in
    // that frame as well, x would already be 10 here.
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 5);
    step(1, 0.05f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
}

TEST_F(Actions, SpawnLastsAsLongAsItsLongestPart) {
    auto n = node();
    // The parts last 0.2, 0.5 and 0.3 s, so the fade decides the duration of the whole. The
    // shorter parts must hold their end values while it runs on.
    auto* spawn = Spawn::create({MoveTo::create(0.2f, Vec2(50, 0)), FadeOut::create(0.5f), DelayTime::create(0.3f)});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.5f);
    int calls = 0;
    // The counter works as an end marker: it can rise only once the spawn as a whole has finished,
    // not when its first part does.
    n->runAction(Sequence::create({spawn, CallFunc::create([&] { ++calls; })}));
    step(12, 1 / 60.0f);  // 0.2 s
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    EXPECT_GT(n->getOpacity(), 0);
    step(17, 1 / 60.0f);  // 0.4833 s
    EXPECT_EQ(calls, 0);
    step(1, 1 / 60.0f);  // 0.5 s
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatForeverKeepsGoingWithoutDrift) {
    auto n = node();
    int loops = 0;
    n->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++loops; })})));
    // Sixty frames make 1 s, which is ten loops of six frames. The exact count holds only if time
    // past a loop's end is carried into the next loop; restarting from zero would slowly fall
    // behind.
    step(60, 1 / 60.0f);
    EXPECT_EQ(loops, 10);
    // Ten relative moves add up in floats, so the sum is compared with a tolerance, unlike the
    // loop count.
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    step(600, 1 / 60.0f);
    EXPECT_EQ(loops, 110);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // One long frame runs every loop it covers.
    step(1, 0.5f);
    EXPECT_EQ(loops, 115);
}

TEST_F(Actions, RepeatRunsExactlyTimesThenFollowsOn) {
    auto n = node();
    int after = 0;
    // Three runs of 0.1 s give 0.3 s, so the following call is due in the 18th frame of 1/60 s.
    // After 17 frames only 0.2833 s have passed.
    auto* rep = Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)), 3);
    EXPECT_FLOAT_EQ(rep->getDuration(), 0.3f);
    n->runAction(Sequence::create({rep, CallFunc::create([&] { ++after; })}));
    step(17, 1 / 60.0f);
    EXPECT_EQ(after, 0);
    step(1, 1 / 60.0f);
    EXPECT_EQ(after, 1);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-4);
    // Another half second would be enough for five more runs, so an unchanged x shows that no
    // fourth run was started.
    step(30, 1 / 60.0f);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-4);
}

TEST_F(Actions, RepeatOfAnInstantRunsItEachTime) {
    auto n = node();
    int calls = 0;
    // The inner action takes no time, so the repeat cannot count its runs by elapsed duration. All
    // four have to happen in the first frame, however short it is.
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    step(1, 0.01f);
    EXPECT_EQ(calls, 4);
}

struct EaseCase {
    const char* name;
    // Builds the eased action around a given inner one. The parameter holds a factory, not an
    // action, so the action is created inside the running test; an action nobody runs is freed at
    // the end of a frame.
    std::function<ActionInterval*(ActionInterval*)> wrap;
    friend void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }
};

class EaseEnds : public CoreTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseEnds, StartsAtStartAndLandsOnEnd) {
    auto n = Node::create();
    scene->addChild(n);
    n->setPosition(3.3f, 7.7f);
    n->runAction(GetParam().wrap(MoveTo::create(0.5f, Vec2(211.1f, -97.3f))));
    // A frame of zero length applies the curve at time 0. A curve that does not begin at 0 would
    // move the node off its start here.
    step(1, 0);
    EXPECT_EQ(n->getPosition(), Vec2(3.3f, 7.7f));
    // Thirty frames cover the full 0.5 s. The end is compared without a tolerance, so the last
    // step has to land on the target itself and not on a rounded curve value.
    step(30, 1 / 60.0f);
    EXPECT_EQ(n->getPosition(), Vec2(211.1f, -97.3f));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// The last argument turns the case name into the test name suffix. The names must therefore be
// unique and hold only characters that gtest accepts in test names, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AllEases, EaseEnds,
    ::testing::Values(EaseCase{"In", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.5f); }},
                      EaseCase{"Out", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.5f); }},
                      EaseCase{"InOut", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 3); }},
                      EaseCase{"CubicIn", [](ActionInterval* a) -> ActionInterval* { return EaseCubicActionIn::create(a); }},
                      EaseCase{"CubicOut", [](ActionInterval* a) -> ActionInterval* { return EaseCubicActionOut::create(a); }},
                      EaseCase{"CubicInOut", [](ActionInterval* a) -> ActionInterval* { return EaseCubicActionInOut::create(a); }},
                      EaseCase{"QuadIn", [](ActionInterval* a) -> ActionInterval* { return EaseQuadraticActionIn::create(a); }},
                      EaseCase{"QuadOut", [](ActionInterval* a) -> ActionInterval* { return EaseQuadraticActionOut::create(a); }},
                      EaseCase{"SineIn", [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }},
                      EaseCase{"SineOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }},
                      EaseCase{"SineInOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }},
                      EaseCase{"BackOut", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }},
                      EaseCase{"ElasticOut", [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a); }},
                      EaseCase{"BounceOut", [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Actions, EaseShapesTheMiddle) {
    // At half time: in (rate 2) a quarter of the way, out (rate 2) sqrt(1/2), back-out past
    // halfway, cubic-out 7/8.
    struct Row {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        ActionInterval* (*make)(ActionInterval*);
        float expected;
    } rows[] = {
        {[](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2); }, 25},
        {[](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2); }, 100 * std::sqrt(0.5f)},
        {[](ActionInterval* a) -> ActionInterval* { return EaseCubicActionOut::create(a); }, 87.5f},
        {[](ActionInterval* a) -> ActionInterval* { return EaseQuadraticActionIn::create(a); }, 25},
    };
    // Each row gets its own node. Moves from earlier rows are still running in the scene while
    // later rows are measured, but they touch only their own nodes.
    for (auto& r : rows) {
        auto n = Node::create();
        scene->addChild(n);
        n->runAction(r.make(MoveTo::create(1.0f, Vec2(100, 0))));
        // The move runs from 0 to 100 in 1 s, so x reads directly as a percentage of the curve at
        // half time: 0.5 squared gives 25, and 1 - 0.5 cubed gives 87.5.
        step(1, 0.5f);
        EXPECT_NEAR(n->getPositionX(), r.expected, 1e-3);
    }
}

TEST_F(Actions, EasedSequenceFiresEachInstantOncePerLoop) {
    auto n = node();
    int a = 0, b = 0;
    // The ease changes how fast the inner sequence advances, so an instant fires when the eased
    // time passes it. The first call sits at half the sequence; cubic-out reaches that at about
    // 0.206 of the loop, in frame 5 of 24 and not in frame 12.
    n->runAction(RepeatForever::create(EaseCubicActionOut::create(Sequence::create(
        {MoveBy::create(0.2f, Vec2(10, 0)), CallFunc::create([&] { ++a; }), MoveBy::create(0.2f, Vec2(10, 0)),
         CallFunc::create([&] { ++b; })}))));
    step(120, 1 / 60.0f);  // five loops of 0.4 s
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5);
    // Five loops of two moves by 10 make 100.
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
}

TEST_F(Actions, StopByTagStopsOnlyThatTag) {
    auto n = node();
    auto* move = MoveBy::create(1.0f, Vec2(100, 0));
    move->setTag(7);
    auto* fade = FadeTo::create(1.0f, 0);
    fade->setTag(8);
    auto* rot = RotateBy::create(1.0f, 90);
    rot->setTag(7);
    // The running order matters: stopActionByTag takes the first match, so the move must be run
    // before the rotation, which has the same tag.
    n->runAction(move);
    n->runAction(fade);
    n->runAction(rot);
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(7), 2u);
    EXPECT_EQ(n->getActionByTag(8), fade);
    step(1, 0.5f);
    n->stopActionByTag(7);  // the first with the tag
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(7), 1u);
    step(1, 0.25f);
    // The move was stopped at half time and stays at 50, while the rotation went on to 0.75 s:
    // 0.75 * 90 = 67.5.
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    EXPECT_FLOAT_EQ(n->getRotation(), 67.5f);
    n->stopAllActionsByTag(7);
    step(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getRotation(), 67.5f);
    // The fade has another tag, so both stops passed it by and it completed its full second: 0.5 +
    // 0.25 + 0.25.
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
}

TEST_F(Actions, PropertyActionsLandOnTheirValues) {
    auto n = node();
    // From 350 to 10 the short way is +20 degrees, which gives 360 at half time. The long way,
    // -340, would give 180 there.
    n->setRotation(350);
    n->setColor(Color3B{10, 20, 30});
    n->runAction(Spawn::create({ScaleTo::create(0.3f, 1.7f, 0.4f), RotateTo::create(0.3f, 10),
                                TintTo::create(0.3f, 200, 100, 50), FadeTo::create(0.3f, 77)}));
    step(1, 0.15f);
    EXPECT_NEAR(n->getRotation(), 360, 1e-3);  // the short way round, through 360
    step(1, 0.15f);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.7f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.4f);
    // The angle may end as 370, having passed through 360, so it is reduced to one turn before the
    // comparison.
    EXPECT_NEAR(std::fmod(n->getRotation(), 360.0f), 10, 1e-3);
    EXPECT_EQ(n->getColor(), (Color3B{200, 100, 50}));
    EXPECT_EQ(n->getOpacity(), 77);
}

TEST_F(Actions, InstantsShowHidePlaceToggle) {
    auto n = node();
    n->runAction(Sequence::create({Hide::create(), DelayTime::create(0.1f), Show::create(), Place::create(Vec2(5, 6)),
                                   DelayTime::create(0.1f), ToggleVisibility::create()}));
    // Hide takes no time, so it acts in the first frame although the delay behind it is only half
    // done.
    step(1, 0.05f);
    EXPECT_FALSE(n->isVisible());
    // This frame completes the delay, and both instants behind it run in that same frame.
    step(1, 0.05f);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(5, 6));
    step(1, 0.1f);
    EXPECT_FALSE(n->isVisible());
}

TEST_F(Actions, BezierEndsAtEndAndPassesThroughTheCurve) {
    auto n = node();
    n->setPosition(10, 10);
    // The end point comes first, then the two control points. At half time the weights are 1/8,
    // 3/8, 3/8 and 1/8, so x = (10 + 30 + 330 + 110) / 8 = 60 and y = (10 + 330 + 330 + 10) / 8 =
    // 85.
    ccBezierConfig c{Vec2(110, 10), Vec2(10, 110), Vec2(110, 110)};
    n->runAction(BezierTo::create(1.0f, c));
    step(1, 0.5f);
    // Halfway along a symmetric curve: x midway, y at 3/4 of the control height.
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 85, 1e-3);
    step(1, 0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(110, 10));
}

TEST_F(Actions, RemoveSelfInASequenceStopsTheRest) {
    auto n = node();
    int after = 0;
    // Kept only to compare addresses; it does not keep the node alive.
    Node* raw = n.get();
    n->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    n = nullptr;  // the scene holds it
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0].get(), raw);
    // The node is removed in the first frame, while its own sequence is being stepped. The two
    // extra frames would expose a call that ran late.
    step(3, 0.1f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
}

// An instant that reports its destruction.
class Probe : public ActionInstant {
public:
    // The flag must outlive the probe and its clones, since the destructor writes through the
    // pointer without a null check. The new object is handed to the pool, so the caller does not
    // own it.
    static Probe* create(bool* deleted) {
        auto* p = new Probe();
        p->deleted_ = deleted;
        return pooled(p);
    }
    ~Probe() override { *deleted_ = true; }
    // A clone shares the flag, which therefore turns true when the first of the copies dies.
    Probe* clone() const override { return create(deleted_); }

protected:
    void execute() override {}
    bool* deleted_ = nullptr;
};

TEST_F(Actions, AnActionNeverRunIsFreedAtTheEndOfTheFrame) {
    bool unused = false, kept = false;
    Probe::create(&unused);
    auto n = node();
    // Only the sequence is run. The probe inside it lives on because the sequence holds it, while
    // the lone probe above has no holder but the pool.
    auto* held = Sequence::create({DelayTime::create(1), Probe::create(&kept)});
    n->runAction(held);
    step(1, 0.1f);
    EXPECT_TRUE(unused);
    EXPECT_FALSE(kept);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
    // Ten more frames bring the total to 1.1 s, past the 1 s delay, so the sequence finishes and
    // lets go of its probe.
    step(10, 0.1f);
    EXPECT_TRUE(kept);  // done and released by the manager
}

TEST_F(Actions, ActionsOfANodeOutsideTheSceneWaitUntilItEnters) {
    auto n = Node::create();
    n->runAction(MoveBy::create(0.2f, Vec2(20, 0)));
    // These 0.5 s would be more than enough for the move, yet none of it may count while the node
    // is outside the scene.
    step(5, 0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    // The move still has its full 0.2 s ahead, so the first frame after entering gives half the
    // way. The pause below must freeze it at that point in the same manner.
    step(1, 0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    n->pause();
    step(3, 0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    n->resume();
    step(1, 0.1f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 20);
}

TEST_F(Actions, CloneIsAFreshCopy) {
    auto a = node(), b = node();
    auto* seq = Sequence::create({MoveBy::create(0.2f, Vec2(10, 0)), ScaleTo::create(0.1f, 2)});
    a->runAction(seq);
    step(1, 0.1f);
    // The original is half way through its move when it is cloned. The clone must start from zero,
    // so it trails by 0.1 s and its scaling begins just as the original's has ended.
    b->runAction(seq->clone());
    step(2, 0.1f);
    EXPECT_FLOAT_EQ(a->getPositionX(), 10);
    EXPECT_FLOAT_EQ(a->getScale(), 2);
    EXPECT_FLOAT_EQ(b->getPositionX(), 10);
    EXPECT_FLOAT_EQ(b->getScale(), 1);
    step(1, 0.1f);
    EXPECT_FLOAT_EQ(b->getScale(), 2);
}

// A node that takes frames and percentages, as sprites and progress bars do.
class FrameNode : public Node {
public:
    static Ptr<FrameNode> create() { return Ptr<FrameNode>(new FrameNode()); }
    void setSpriteFrameRef(Ref* f) override {
        frame = f;
        ++changes;
    }
    Ref* getSpriteFrameRef() const override { return frame; }
    void setPercentage(float p) override { percent = p; }
    float getPercentage() const override { return percent; }
    // A bare pointer that holds no reference, so the test must keep the frames alive itself.
    Ref* frame = nullptr;
    int changes = 0;
    float percent = 0;
};

// An empty object that stands for a picture; the tests tell frames apart by address alone.
class Tag : public Ref {};

TEST_F(Actions, AnimateShowsEachFrameForItsDelay) {
    auto n = FrameNode::create();
    scene->addChild(n);
    Ptr<Ref> original = make<Tag>();
    // Set before the animation runs, so that there is a frame to put back at the end.
    n->setSpriteFrameRef(original.get());
    std::vector<Ptr<Ref>> frames{make<Tag>(), make<Tag>(), make<Tag>()};
    // Three frames of 0.1 s, played twice, give the 0.6 s checked below.
    auto anim = Animation::create(frames, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    auto* a = Animate::create(anim);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.6f);
    n->runAction(a);
    std::vector<Ref*> seen;
    for (int i = 0; i < 36; ++i) {
        step(1, 1 / 60.0f);
        // Six steps make one 0.1 s delay, and i counts from 0, so i = 5 is the step that reaches
        // 0.1 s. The sample sees the frame that starts at that boundary: the second picture at 0.1
        // s, the first again at 0.3 s.
        if (i % 6 == 5) seen.push_back(n->frame);  // at 0.1, 0.2, ... 0.6 s
    }
    // Frames change on their boundaries; the second loop starts over; at the end the
    // original frame is back.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], frames[1].get());
    EXPECT_EQ(seen[1], frames[2].get());
    EXPECT_EQ(seen[2], frames[0].get());
    EXPECT_EQ(seen[4], frames[2].get());
    EXPECT_EQ(seen[5], original.get());
}

TEST_F(Actions, ProgressToDrivesThePercentageFromWhereItIs) {
    auto n = FrameNode::create();
    scene->addChild(n);
    // The first part must read this value when it starts: from 20 to 100, half time gives 60.
    n->percent = 20;
    n->runAction(Sequence::create({ProgressTo::create(0.4f, 100), ProgressFromTo::create(0.2f, 50, 0)}));
    step(1, 0.2f);
    EXPECT_FLOAT_EQ(n->percent, 60);
    step(1, 0.2f);
    // The first part ended at 100 in this same frame. The second then starts with no time left
    // over and sets its own start value of 50.
    EXPECT_FLOAT_EQ(n->percent, 50);  // the second part has just started
    step(1, 0.2f);
    EXPECT_FLOAT_EQ(n->percent, 0);
}

}  // namespace

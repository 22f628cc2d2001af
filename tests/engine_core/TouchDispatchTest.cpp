// TouchDispatchTest.cpp: one-by-one touches: topmost first, swallowing, fixed priorities,
// paused/disabled/removed listeners, changes made inside callbacks, claims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"

using namespace eng;
using coretest::CoreTest;

namespace {

// Feeds touches into the dispatcher and compares the order in which listeners log them. A touch
// passes through the queue, is delivered in the next frame, and is offered to listeners by
// priority; those that claim it at the start receive its later phases. Scene-graph listeners are
// ordered by the draw order of their nodes, so a test runs a frame after building its nodes and
// before touching. Listeners built by logger() do no hit testing, which keeps ordering and
// claiming apart from geometry; the tests that need positions supply their own began callback.
class Touches : public CoreTest {
protected:
    EventDispatcher& disp() { return *director->getEventDispatcher(); }

    // A square node over (0,0)-(100,100) of the scene.
    Ptr<Node> square(Node* parent, int z = 0) {
        auto n = Node::create();
        n->setContentSize(Size(100, 100));
        parent->addChild(n, z);
        return n;
    }

    // A listener that logs "name:phase" and claims when `claim` says so.
    Ptr<EventListenerTouchOneByOne> logger(const std::string& name, bool claim = true, bool swallow = false) {
        // The callbacks hold the fixture's pointer and write to its log, while the name and the
        // claim are copied. Swallowing is set explicitly, so a test does not depend on the
        // default.
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        return l;
    }

    // Began and ended are both queued before the one frame that delivers them. That frame also
    // visits the scene, so draw orders are fresh for the tap after it.
    void tap(Vec2 p = Vec2(50, 50), int id = 0) {
        disp().touchBegan(id, p);
        disp().touchEnded(id, p);
        step(1, 1 / 60.0f);
    }
};

TEST_F(Touches, TopmostDrawnNodeFirst) {
    // Drawn: c (under a, z -1), a, d (under a, z 2), b (a sibling of a added later), top (z 5).
    // Registered in a scrambled order, so the order can only come from drawing.
    auto a = square(scene);
    // Drawing takes a's whole subtree before its later sibling: c, a, d, b, top. Touches go the
    // opposite way, from the last drawn to the first.
    auto b = square(scene);
    auto c = square(a, -1);
    auto d = square(a, 2);
    auto top = square(scene, 5);
    // The listeners decline the touch, so it travels down the whole list and the log shows the
    // full order.
    disp().addEventListenerWithSceneGraphPriority(logger("top", false), top);
    disp().addEventListenerWithSceneGraphPriority(logger("c", false), c);
    disp().addEventListenerWithSceneGraphPriority(logger("a", false), a);
    disp().addEventListenerWithSceneGraphPriority(logger("d", false), d);
    disp().addEventListenerWithSceneGraphPriority(logger("b", false), b);
    step(1, 1 / 60.0f);  // a visit computes draw orders
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "b:began", "d:began", "a:began", "c:began"}));
}

TEST_F(Touches, ZOrderChangeReordersAfterTheNextVisit) {
    auto a = square(scene), b = square(scene);
    disp().addEventListenerWithSceneGraphPriority(logger("a", false), a);
    disp().addEventListenerWithSceneGraphPriority(logger("b", false), b);
    step(1, 1 / 60.0f);
    // Until now b was on top, having been added later at the same z. The frame that follows renews
    // the draw orders the dispatcher sorts by.
    a->setLocalZOrder(3);
    step(1, 1 / 60.0f);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:began"}));
}

// One row of the table: what the upper listener answers and whether it swallows, with the log that
// must result. The lower listener claims whatever reaches it.
struct SwallowCase {
    const char* name;
    bool topClaims, topSwallows;
    std::vector<std::string> expected;
    friend void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.name; }
};

class Swallowing : public Touches, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(Swallowing, DecidesWhoElseHearsTheTouch) {
    auto low = square(scene), high = square(scene, 1);
    disp().addEventListenerWithSceneGraphPriority(logger("low"), low);
    disp().addEventListenerWithSceneGraphPriority(logger("high", GetParam().topClaims, GetParam().topSwallows), high);
    step(1, 1 / 60.0f);
    // All three phases wait in the queue for the same frame and must come out in the order they
    // went in.
    disp().touchBegan(0, Vec2(50, 50));
    disp().touchMoved(0, Vec2(60, 50));
    disp().touchEnded(0, Vec2(60, 50));
    step(1, 1 / 60.0f);
    EXPECT_EQ(log, GetParam().expected);
}

// Swallowing takes effect just when the listener also claims, so in the third row the flag changes
// nothing. A listener that declined gets no moved or ended. When both claim, a phase reaches high
// and then low before the next phase begins.
INSTANTIATE_TEST_SUITE_P(
    Table, Swallowing,
    ::testing::Values(
        SwallowCase{"ClaimAndSwallow", true, true, {"high:began", "high:moved", "high:ended"}},
        SwallowCase{"ClaimNoSwallow", true, false,
                    {"high:began", "low:began", "high:moved", "low:moved", "high:ended", "low:ended"}},
        SwallowCase{"NoClaimWithSwallow", false, true, {"high:began", "low:began", "low:moved", "low:ended"}},
        SwallowCase{"NoClaim", false, false, {"high:began", "low:began", "low:moved", "low:ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Touches, FixedPrioritiesAroundTheSceneGraph) {
    auto n = square(scene);
    // Negative priorities run before the scene graph and positive ones after it, lowest number
    // first. Equal priorities keep the order of registration, which puts p1 before p1b. The
    // scrambled registration shows that the number decides.
    disp().addEventListenerWithFixedPriority(logger("p2", false), 2);
    disp().addEventListenerWithSceneGraphPriority(logger("graph", false), n);
    disp().addEventListenerWithFixedPriority(logger("m1", false), -1);
    disp().addEventListenerWithFixedPriority(logger("p1", false), 1);
    disp().addEventListenerWithFixedPriority(logger("m5", false), -5);
    disp().addEventListenerWithFixedPriority(logger("p1b", false), 1);
    step(1, 1 / 60.0f);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"m5:began", "m1:began", "graph:began", "p1:began", "p1b:began",
                                             "p2:began"}));
}

TEST_F(Touches, PausedDisabledAndRemovedListenersAreSkipped) {
    auto a = square(scene), b = square(scene), c = square(scene);
    auto la = logger("a", false), lb = logger("b", false), lc = logger("c", false);
    auto lf = logger("fixed", false);
    disp().addEventListenerWithSceneGraphPriority(la, a);
    disp().addEventListenerWithSceneGraphPriority(lb, b);
    disp().addEventListenerWithSceneGraphPriority(lc, c);
    disp().addEventListenerWithFixedPriority(lf, 1);
    step(1, 1 / 60.0f);
    // Three separate ways to silence a listener: pausing its target, disabling the listener
    // itself, and removing it. The first two can be undone.
    disp().pauseEventListenersForTarget(a);
    lb->setEnabled(false);
    disp().removeEventListener(lf);
    tap();
    EXPECT_EQ(log, std::vector<std::string>{"c:began"});
    log.clear();
    disp().resumeEventListenersForTarget(a);
    lb->setEnabled(true);
    tap();
    // The fixed listener stays silent because it was removed, and resuming does not register it
    // again. The others return in draw order, last drawn first.
    EXPECT_EQ(log, (std::vector<std::string>{"c:began", "b:began", "a:began"}));
}

TEST_F(Touches, RecursivePauseCoversChildren) {
    auto parent = square(scene);
    auto child = square(parent, 1);
    disp().addEventListenerWithSceneGraphPriority(logger("parent", false), parent);
    disp().addEventListenerWithSceneGraphPriority(logger("child", false), child);
    step(1, 1 / 60.0f);
    // The flag carries the pause down to the child's listener, which is attached to a different
    // node. The matching resume needs the flag as well.
    disp().pauseEventListenersForTarget(parent, true);
    tap();
    EXPECT_TRUE(log.empty());
    disp().resumeEventListenersForTarget(parent, true);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"child:began", "parent:began"}));
}

TEST_F(Touches, ListenersGoWithTheirNode) {
    auto n = square(scene);
    auto l = logger("n", false);
    disp().addEventListenerWithSceneGraphPriority(l, n);
    // Not running: paused. Joining the scene resumes it, leaving pauses it, cleanup removes it.
    auto loose = Node::create();
    auto ll = logger("loose", false);
    disp().addEventListenerWithSceneGraphPriority(ll, loose);
    // The listener is registered but paused from the start, because its node is not running; the
    // tap below therefore reaches n alone.
    EXPECT_TRUE(ll->isPaused());
    step(1, 1 / 60.0f);
    tap();
    EXPECT_EQ(log, std::vector<std::string>{"n:began"});
    // Leaving without cleanup keeps the registration, so the same listener works again once the
    // node is back in the scene, with no second add.
    n->removeFromParentAndCleanup(false);
    EXPECT_TRUE(l->isRegistered());
    EXPECT_TRUE(l->isPaused());
    log.clear();
    tap();
    EXPECT_TRUE(log.empty());
    scene->addChild(n);
    step(1, 1 / 60.0f);
    tap();
    EXPECT_EQ(log, std::vector<std::string>{"n:began"});
    n->removeFromParent();
    // A removal with cleanup ends the registration for good.
    EXPECT_FALSE(l->isRegistered());
}

TEST_F(Touches, RemovingTheNextListenerInsideACallback) {
    auto low = square(scene), high = square(scene, 1);
    auto lowL = logger("low", false);
    auto highL = EventListenerTouchOneByOne::create();
    // The callback changes the list it is being called from: it removes the listener that is next
    // in line and then its own. The captures are by reference, so both pointers must still be
    // valid when the tap is delivered.
    highL->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("high:began");
        disp().removeEventListener(lowL);
        disp().removeEventListener(highL);  // itself too
        // The claim comes from a listener that is no longer registered, and the ended phase of
        // this tap still has to be processed.
        return true;
    };
    disp().addEventListenerWithSceneGraphPriority(lowL, low);
    disp().addEventListenerWithSceneGraphPriority(highL, high);
    step(1, 1 / 60.0f);
    tap();
    tap();
    // The low listener was removed before its turn, so it misses even the first tap; the second
    // finds nobody left.
    EXPECT_EQ(log, std::vector<std::string>{"high:began"});
    EXPECT_EQ(disp().listenerCount(), 0u);
}

TEST_F(Touches, RemovingTheNodeInsideItsOwnCallback) {
    auto n = square(scene);
    auto below = square(scene, -1);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("n:began");
        n->removeFromParent();
        n = nullptr;  // the last owner: the node dies inside its own callback
        return true;
    };
    disp().addEventListenerWithSceneGraphPriority(l, n);
    disp().addEventListenerWithSceneGraphPriority(logger("below", false), below);
    // Without the test's own reference the listener lives on through the dispatcher's
    // registration. Removing the node ends that registration while the callback is still running.
    l = nullptr;
    step(1, 1 / 60.0f);
    tap();
    // The touch goes on to the next listener although the node and registration it came from are
    // gone.
    EXPECT_EQ(log, (std::vector<std::string>{"n:began", "below:began"}));
}

TEST_F(Touches, AListenerAddedInsideACallbackHearsTheNextTouch) {
    auto n = square(scene);
    auto added = logger("added", false);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("n:began");
        // The check stops the second tap from registering the listener again. Priority 1 comes
        // after the scene graph, so a dispatcher walking its live list would reach the new
        // listener within the same touch.
        if (!added->isRegistered()) disp().addEventListenerWithFixedPriority(added, 1);
        return false;
    };
    disp().addEventListenerWithSceneGraphPriority(l, n);
    step(1, 1 / 60.0f);
    tap();
    EXPECT_EQ(log, std::vector<std::string>{"n:began"});
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"n:began", "n:began", "added:began"}));
}

TEST_F(Touches, TheClaimantKeepsTheTouchWhereverItMoves) {
    auto left = square(scene), right = square(scene);
    right->setPosition(200, 0);
    Vec2 start, prev, delta;
    // Builds a listener that claims touches inside its node's square. The name is copied into the
    // callbacks because the parameter ends with this call; prev, delta and start are held by
    // reference and are declared outside, so they last until the touch is delivered.
    auto hit = [&](Node* node, const std::string& name, bool swallow) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, node, name](Touch* t, Event*) {
            // The test is done in node space, so the same rectangle fits both squares: world (250,
            // 50) is local (50, 50) on the right one.
            Rect r(0, 0, 100, 100);
            bool in = r.containsPoint(node->convertToNodeSpace(t->getLocation()));
            if (in) log.push_back(name + ":began");
            return in;
        };
        l->onTouchMoved = [&, name](Touch* t, Event*) {
            log.push_back(name + ":moved");
            prev = t->getPreviousLocation();
            delta = t->getDelta();
        };
        l->onTouchEnded = [&, name](Touch* t, Event*) {
            log.push_back(name + ":ended");
            start = t->getStartLocation();
        };
        disp().addEventListenerWithSceneGraphPriority(l, node);
    };
    hit(left, "left", true);
    hit(right, "right", true);
    step(1, 1 / 60.0f);
    // The touch starts on the left square and ends over the right one. The right listener is asked
    // first, as its node is drawn later, but declines without logging; it is not asked again when
    // the touch arrives there.
    disp().touchBegan(3, Vec2(50, 50));
    disp().touchMoved(3, Vec2(150, 50));
    disp().touchMoved(3, Vec2(250, 60));
    disp().touchEnded(3, Vec2(250, 60));
    step(1, 1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"left:began", "left:moved", "left:moved", "left:ended"}));
    EXPECT_EQ(prev, Vec2(150, 50));
    // The values come from the last move: (250, 60) - (150, 50) = (100, 10). The start point stays
    // that of the began phase.
    EXPECT_EQ(delta, Vec2(100, 10));
    EXPECT_EQ(start, Vec2(50, 50));
    // The ended phase must also drop the dispatcher's record of the touch.
    EXPECT_EQ(disp().activeTouchCount(), 0u);
}

TEST_F(Touches, CancelGoesToTheClaimantAndTwoFingersAreSeparate) {
    auto a = square(scene), b = square(scene);
    b->setPosition(200, 0);
    auto la = logger("a", true, true);
    // Replaces the began callback alone; the ended and cancelled ones from logger() stay in place.
    la->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("a:began" + std::to_string(t->getID()));
        return t->getLocation().x < 100;
    };
    auto lb = logger("b", true, true);
    lb->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("b:began" + std::to_string(t->getID()));
        return t->getLocation().x >= 200;
    };
    disp().addEventListenerWithSceneGraphPriority(la, a);
    disp().addEventListenerWithSceneGraphPriority(lb, b);
    step(1, 1 / 60.0f);
    // Touch 1 is offered to b first, which logs it and declines, and then a claims it. Touch 2 is
    // claimed and swallowed by b, so a never hears of it. The cancel and the end then find their
    // claimants by touch id.
    disp().touchBegan(1, Vec2(50, 50));
    disp().touchBegan(2, Vec2(250, 50));
    disp().touchCancelled(1, Vec2(50, 50));
    disp().touchEnded(2, Vec2(250, 50));
    step(1, 1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"b:began1", "a:began1", "b:began2", "a:cancelled", "b:ended"}));
}

TEST_F(Touches, InputIsQueuedUntilTheNextFrame) {
    auto n = square(scene);
    disp().addEventListenerWithSceneGraphPriority(logger("n", false), n);
    step(1, 1 / 60.0f);
    disp().touchBegan(0, Vec2(1, 1));
    // Sending a touch runs no callback by itself; delivery waits for the frame.
    EXPECT_TRUE(log.empty());
    step(1, 1 / 60.0f);
    EXPECT_EQ(log, std::vector<std::string>{"n:began"});
}

TEST_F(Touches, CloneListensOnAnotherNode) {
    auto a = square(scene), b = square(scene);
    auto l = logger("x", false);
    disp().addEventListenerWithSceneGraphPriority(l, a);
    // The refused call returns false and leaves the listener on its first node.
    EXPECT_FALSE(disp().addEventListenerWithSceneGraphPriority(l, b));  // one node per listener
    // The copy carries the callbacks but not the registration, so it can be attached elsewhere,
    // and both log the same name.
    auto copy = l->clone();
    EXPECT_TRUE(disp().addEventListenerWithSceneGraphPriority(copy, b));
    step(1, 1 / 60.0f);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"x:began", "x:began"}));
}

}  // namespace

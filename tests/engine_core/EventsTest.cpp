// EventsTest.cpp: keyboard (back key and escape), custom events with user data, MainQueue.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/MainQueue.h"

using namespace eng;
using coretest::CoreTest;
using KeyCode = EventKeyboard::KeyCode;

namespace {

// Sends key and custom events through the director's dispatcher and records what the listeners
// hear, then tests the queue that carries work from other threads to the draining one. Listeners
// are attached either to a node or with a fixed priority, and the tests check delivery order,
// stopping, and removal, even from inside a callback. Custom events are checked right after the
// dispatch call, while key events are checked after one more frame. The queue tests use static
// state shared by the whole program, so they clear it before they start.
class Events : public CoreTest {
protected:
    EventDispatcher& disp() { return *director->getEventDispatcher(); }
};

TEST_F(Events, BackKeyIsCodeSixAndEscapeArrivesAsBack) {
    EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACK), 6);
    std::vector<std::pair<int, bool>> got;
    auto l = EventListenerKeyboard::create();
    // The bool marks a press as true and a release as false, so one list shows both the order and
    // the kind of the events.
    l->onKeyPressed = [&](KeyCode k, Event*) { got.push_back({static_cast<int>(k), true}); };
    l->onKeyReleased = [&](KeyCode k, Event*) { got.push_back({static_cast<int>(k), false}); };
    auto n = Node::create();
    scene->addChild(n);
    disp().addEventListenerWithSceneGraphPriority(l, n);
    disp().keyPressed(KeyCode::KEY_ESCAPE);
    disp().keyReleased(KeyCode::KEY_ESCAPE);
    disp().keyPressed(KeyCode::KEY_A);
    step(1, 0.1f);
    EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}, {static_cast<int>(KeyCode::KEY_A), true}}));
}

TEST_F(Events, KeyNamesForTheDriver) {
    struct Row {
        const char* name;
        KeyCode code;
    } rows[] = {{"back", KeyCode::KEY_BACK}, {"a", KeyCode::KEY_A}, {"Z", KeyCode::KEY_Z},
                {"enter", KeyCode::KEY_ENTER}, {"backspace", KeyCode::KEY_BACKSPACE}, {"f11", KeyCode::KEY_F11},
                {"7", KeyCode::KEY_7}, {"nonsense", KeyCode::KEY_NONE}, {"f13", KeyCode::KEY_NONE}};
    // Letters are accepted in either case. An unknown name, or a function key beyond those known
    // such as f13, gives KEY_NONE and no error.
    for (auto& r : rows) EXPECT_EQ(EventKeyboard::keyCodeFromName(r.name), r.code) << r.name;
    EXPECT_EQ(EventKeyboard::letterOf(KeyCode::KEY_Q), 'Q');
    // A key that is not a letter gives 0, so a caller can use the result as a test.
    EXPECT_EQ(EventKeyboard::letterOf(KeyCode::KEY_BACK), 0);
}

TEST_F(Events, StopPropagationEndsAKeyDispatch) {
    std::vector<std::string> log;
    auto first = EventListenerKeyboard::create();
    first->onKeyPressed = [&](KeyCode, Event* e) {
        log.push_back("first");
        e->stopPropagation();
    };
    auto second = EventListenerKeyboard::create();
    second->onKeyPressed = [&](KeyCode, Event*) { log.push_back("second"); };
    // The second listener is added first on purpose: the lower priority number must run first,
    // whatever the order of adding.
    disp().addEventListenerWithFixedPriority(second, 2);
    disp().addEventListenerWithFixedPriority(first, 1);
    disp().keyPressed(KeyCode::KEY_BACK);
    step(1, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(Events, CustomEventCarriesNameAndUserData) {
    struct Payload {
        int coins;
    } payload{42};
    std::string name;
    void* data = nullptr;
    int other = 0;
    disp().addCustomEventListener("reward", [&](EventCustom* e) {
        name = e->getEventName();
        data = e->getUserData();
    });
    disp().addCustomEventListener("other", [&](EventCustom*) { ++other; });
    // The payload travels as a bare pointer to a local. That works because the listeners run
    // before this call returns; the receiver must know the type to cast back to.
    disp().dispatchCustomEvent("reward", &payload);
    EXPECT_EQ(name, "reward");
    ASSERT_EQ(data, &payload);
    EXPECT_EQ(static_cast<Payload*>(data)->coins, 42);
    EXPECT_EQ(other, 0);
}

TEST_F(Events, CustomListenersByNodeAndRemoval) {
    int graph = 0, fixed = 0;
    auto n = Node::create();
    scene->addChild(n);
    disp().addEventListenerWithSceneGraphPriority(EventListenerCustom::create("ping", [&](EventCustom*) { ++graph; }), n);
    disp().addCustomEventListener("ping", [&](EventCustom*) { ++fixed; });
    disp().dispatchCustomEvent("ping");
    EXPECT_EQ(graph, 1);
    EXPECT_EQ(fixed, 1);
    // The test still holds n, so the node stays alive. Its listener must go because the node
    // leaves the scene, not because the node is destroyed.
    n->removeFromParent();  // cleanup takes its listener
    disp().dispatchCustomEvent("ping");
    EXPECT_EQ(graph, 1);
    EXPECT_EQ(fixed, 2);
    disp().removeCustomEventListeners("ping");
    // Removal by name also takes listeners added with a fixed priority, so nothing is left under
    // this name.
    EXPECT_FALSE(disp().hasEventListener("ping"));
    disp().dispatchCustomEvent("ping");
    EXPECT_EQ(fixed, 2);
}

TEST_F(Events, CustomListenerRemovingItselfAndAddingAnother) {
    int a = 0, b = 0;
    EventListenerCustom* self = nullptr;
    // The lambda captures self by reference, so it sees the pointer assigned here once the event
    // is dispatched.
    self = disp().addCustomEventListener("e", [&](EventCustom*) {
        ++a;
        // The callback goes on using its captures after this line, so the dispatcher has to keep
        // the removed listener alive until the callback returns.
        disp().removeEventListener(self);
        disp().addCustomEventListener("e", [&](EventCustom*) { ++b; });
    });
    disp().dispatchCustomEvent("e");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);  // added during the dispatch: hears the next one
    disp().dispatchCustomEvent("e");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST(MainQueueTest, WorkFromThreadsRunsOnDrainInOrder) {
    MainQueue::clear();
    std::vector<int> seen;
    // Counted before the thread starts, so the task is in flight from the beginning, however late
    // the thread gets to run.
    MainQueue::beginTask();
    std::thread worker([&] {
        // The index is captured by value because the loop moves on before the work runs. The
        // vector needs no lock: the worker only posts, and the items that touch it run in the
        // drain.
        for (int i = 0; i < 100; ++i) MainQueue::post([&seen, i] { seen.push_back(i); });
        // The end of the task is posted behind its results, so the counter drops only when those
        // have been handled. This is why one task is still in flight after the join.
        MainQueue::post([] { MainQueue::endTask(); });
    });
    worker.join();
    EXPECT_EQ(MainQueue::tasksInFlight(), 1);
    EXPECT_FALSE(MainQueue::empty());
    MainQueue::drain();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
    EXPECT_TRUE(MainQueue::empty());
}

TEST(MainQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    MainQueue::clear();
    int runs = 0;
    // The function posts itself again. A drain that also took new work would never return, so one
    // drain must run it only once.
    std::function<void()> again = [&] {
        ++runs;
        MainQueue::post(again);
    };
    MainQueue::post(again);
    MainQueue::drain();
    EXPECT_EQ(runs, 1);
    MainQueue::drain();
    EXPECT_EQ(runs, 2);
    // One item is still queued and refers to locals of this test, so it must be dropped before
    // they go out of scope.
    MainQueue::clear();
}

}  // namespace

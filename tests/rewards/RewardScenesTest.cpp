// RewardScenesTest.cpp: the chest room, the slot machine and the reward dialogs on the built art:
// paying before animating, leaving once, one reward per video request, and the dialogs' layouts.
#include <gtest/gtest.h>

#include "app/FirebaseManager.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "content/PuzzleHelper.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Random.h"
#include "engine/services/OpenUrl.h"
#include "platform/DesktopPlatform.h"
#include "platform/HouseAdCard.h"
#include "platform/PlatformBridge.h"
#include "app/GameConfig.h"
#include "engine/services/MessageBox.h"
#include "rewards/BonusCoins.h"
#include "rewards/ChestRoomScene.h"
#include "rewards/EnjoyCoins.h"
#include "rewards/Rate.h"
#include "rewards/RetentionHelper.h"
#include "rewards/SlotMachineScene.h"
#include "rewards/TodayReward.h"
#include "tests/common/SceneFixture.h"

namespace {

// Runs the reward scenes over a plain root scene with 100 coins and a fixed random seed. Tests
// push a scene, drive it with touches, keys and stepped time, and then check the balance, the
// recorded platform calls and which scene is running. Leaving a reward scene should bring the root
// back, so the root is what the tests compare with.
class Rewards : public SceneTest {
protected:
    void SetUp() override {
        eng::Random::seed(11);
        setUpScene(640, 1136, "tavora-rewards");
        // A failed ASSERT inside setUpScene returns from that function only, so SetUp has to stop
        // itself before it loads art without a working scene.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(loadGameSheets());
        game()->setCoins(100);
        // The root the reward scenes are pushed over (a plain scene base).
        root = eng::Scene::create();
        eng::Director* d = eng::Director::getInstance();
        // runWithScene starts a director that has no scene yet; one that is already running has
        // its scene replaced instead.
        if (d->getRunningScene()) d->replaceScene(root.get()); else d->runWithScene(root.get());
        step();
    }
    void TearDown() override {
        // The pushed scenes are removed, and the step lets that switch happen, before the base
        // fixture is torn down beneath them.
        eng::Director::getInstance()->popToRootScene();
        step();
        SceneTest::TearDown();
    }
    static MpbGame* game() { return MpbGame::getInstance(); }
    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
    // Finds the layer under tag 333 in the running scene. It gives null when there is no scene, no
    // such child or a child of another type, so asserting the result also checks which scene is
    // showing.
    template <class T>
    static T* layer() {
        eng::Scene* s = running();
        return s ? dynamic_cast<T*>(s->getChildByTag(333)) : nullptr;
    }
    // Takes the middle of the node in its own coordinates and converts it to world coordinates,
    // which the touch functions here are given.
    static eng::Vec2 world(eng::Node* n) {
        return n->convertToWorldSpace(eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // The press and the release fall in different frames, so a tap lasts two frames. The id tells
    // fingers apart when several touches overlap.
    static void tap(eng::Vec2 p, int id = 1) {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->touchBegan(id, p);
        step();
        d->touchEnded(id, p);
        step();
    }
    static void back() {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
        d->keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
        step();
    }
    static void push(eng::Ptr<eng::Scene> s) {
        ASSERT_TRUE(s);
        eng::Director::getInstance()->pushScene(s.get());
        step();
    }
    // Counts calls recorded so far, so tests clear the record just before the action they measure.
    static int calls(const std::string& method) {
        int n = 0;
        for (const auto& c : platform().calls()) n += c.method == method;
        return n;
    }
    // Chests are picked by name from the layer's children, in child order. Opened chests keep
    // their place in this list, which is why the tests can use the indexes 0 to 8 throughout a
    // visit.
    static std::vector<eng::Node*> chests(ChestRoomScene* room) {
        std::vector<eng::Node*> out;
        for (eng::Node* n : room->getContentLayer()->getChildren())
            if (n->getName() == "chest") out.push_back(n);
        return out;
    }
    // Opens three chests by touch, letting each one's coins land.
    void openThree(ChestRoomScene* room, int from) {
        // The 2.5 s wait matters: the next chest is tapped only once the previous coins have
        // landed. A caller passes 0, 3 or 6 for the three rounds.
        for (int i = from; i < from + 3; ++i) {
            tap(world(chests(room)[size_t(i)]));
            step(2.5f);
        }
    }
    // Holding a reference keeps the root alive, so comparing it with the running scene stays valid
    // after pops.
    eng::Ptr<eng::Scene> root;
};

TEST_F(Rewards, SlotPaysAndRecordsBeforeTheSpinAndKeepsItWhenLeftMidSpin) {
    // The first-open time has to exist before the day is read, since the day is counted from it.
    RetentionHelper::getInstance()->saveFirstAppOpenTime();
    const int day = RetentionHelper::getInstance()->getDay();
    push(SlotMachineScene::createScene(RetentionHelper::getInstance()->getRewardMatrix(day), false, day));
    SlotMachineScene* slot = layer<SlotMachineScene>();
    ASSERT_TRUE(slot);
    eng::Ptr<SlotMachineScene> keep(slot);
    ASSERT_GE(slot->getSelectedIndex(), 0);
    // The prize is already chosen when the scene appears, so the expected balance can be worked
    // out before the light stops.
    const int w = slot->getTable()[size_t(slot->getSelectedIndex())].coins;
    EXPECT_EQ(game()->getCoins(), 100 + w) << "paid before the light moves";
    EXPECT_EQ(RetentionHelper::getInstance()->getRewardGot(day), w);
    // Balance and displayed coins are separate: the balance takes the win at once, while the
    // display stays at 100 until coins land or the scene is left.
    EXPECT_EQ(game()->getDisplayCoins(), 100) << "the bar counts up as the coins land";
    step(0.5f);
    // Only half a second of the spin has passed; leaving now must neither lose the prize nor pay
    // it twice.
    back();
    back();  // a second back key while leaving is ignored
    step(0.5f);
    EXPECT_EQ(running(), root.get()) << "daily mode pops back to where it was pushed";
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
    EXPECT_EQ(game()->getCoins(), 100 + w);
    EXPECT_EQ(game()->getDisplayCoins(), 100 + w) << "display follows the balance again";
    EXPECT_FALSE(RetentionHelper::getInstance()->isTodaysRewardAvail());
}

TEST_F(Rewards, SlotLevelModeContinuesToTheLevelSelection) {
    // The puzzles have to be loaded first because continuing from level mode leads into the level
    // selection.
    ASSERT_TRUE(PuzzleHelper::getInstance()->init("popculture", false));
    push(SlotMachineScene::createScene({}, true));
    SlotMachineScene* slot = layer<SlotMachineScene>();
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->isDailyMode());
    // The button is looked up by name, so the wait covers the whole spin plus 1.5 s for what
    // follows it.
    step(RewardRules::spinDuration(slot->getSelectedIndex()) + 1.5f);
    eng::Node* cont = slot->getChildByName("continue");
    ASSERT_TRUE(cont);
    tap(world(cont));
    tap(world(cont));
    step(0.5f);
    ASSERT_TRUE(running());
    EXPECT_EQ(running()->getTag(), 3);
    // Two scenes are the root and the level selection. A push instead of a replacement, or a
    // second tap that still counted, would leave three.
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 2u) << "replaced, not stacked";
}

TEST_F(Rewards, SlotRollsAgainOnceForItsOwnVideoOnly) {
    push(SlotMachineScene::createScene({}, true));
    SlotMachineScene* slot = layer<SlotMachineScene>();
    step(RewardRules::spinDuration(slot->getSelectedIndex()) + 1.5f);
    const int firstWin = slot->getSelectedIndex();
    const int coinsAfterFirst = game()->getCoins();

    // A video reward meant for someone else (the double reward) does not roll.
    game()->setWatchVideoFor(WATCH_VIDEO_FOR_DOUBLE_REWARD);
    GameEvents::post(WATCH_VIDEO_REWARD_NOTIFICATION);
    step();
    EXPECT_EQ(slot->getRolls(), 1);

    eng::Node* watch = slot->getChildByName("watch_ad");
    ASSERT_TRUE(watch);
    // Cleared so that the count below covers these two taps alone.
    platform().clear();
    tap(world(watch));
    tap(world(watch));  // a second tap asks for nothing more
    EXPECT_EQ(calls("watchVideoAd"), 1);
    eng::MainQueue::drain();  // the recorded platform finishes the video
    step(0.1f);
    EXPECT_EQ(slot->getRolls(), 2);
    EXPECT_FALSE(slot->isRollAgainOffered());
    // The second roll uses a table in which the first win has weight 0, so the same slot cannot be
    // drawn.
    EXPECT_NE(slot->getSelectedIndex(), firstWin) << "the prize just won cannot come up again";
    EXPECT_EQ(slot->getTable()[size_t(firstWin)].weight, 0);
    const int second = slot->getTable()[size_t(slot->getSelectedIndex())].coins;
    EXPECT_EQ(game()->getCoins(), coinsAfterFirst + second);

    // A further reward event (a duplicate report) rolls nothing.
    game()->setWatchVideoFor(WATCH_VIDEO_FOR_SLOT_MACHINE);
    GameEvents::post(WATCH_VIDEO_REWARD_NOTIFICATION);
    // Slot 3 has the longest path, 1.52 + 0.09 * 27 = 3.95 s, so this wait is long enough for a
    // spin to any slot.
    step(RewardRules::spinDuration(3) + 1.5f);
    EXPECT_EQ(slot->getRolls(), 2);
    EXPECT_EQ(slot->getChildByName("watch_ad"), nullptr) << "no third roll is offered";
    EXPECT_NE(slot->getChildByName("continue"), nullptr);
}

TEST_F(Rewards, ChestRoomDoubleCloseLeavesOnceAndNeverEndsTheProgram) {
    push(ChestRoomScene::createScene(false));
    ChestRoomScene* room = layer<ChestRoomScene>();
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->getSlideMenu()->isEnabled());
    // The position is taken once, before the first tap, so the second tap lands on the same spot
    // even though the room is already leaving.
    const eng::Vec2 close = world(room->getCloseButton());
    tap(close);
    tap(close);
    back();
    step(0.5f);
    EXPECT_EQ(running(), root.get());
    // A second pop would have taken the root away as well and ended the program; a count of one
    // shows that just the room went.
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
}

TEST_F(Rewards, ChestRoomTwoChestsInOneFrameOpenOne) {
    push(ChestRoomScene::createScene(false));
    ChestRoomScene* room = layer<ChestRoomScene>();
    const auto c = chests(room);
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    // Both fingers go down before a frame is stepped and come up together, so the guard has to
    // work within a frame and cannot rely on an animation having begun.
    d->touchBegan(1, world(c[0]));
    d->touchBegan(2, world(c[4]));
    step();
    d->touchEnded(1, world(c[0]));
    d->touchEnded(2, world(c[4]));
    step();
    ASSERT_EQ(room->getOpenedChests().size(), 1u);
    // The payout list follows the order of opening, so entry 0 is the one chest that opened, and
    // it is already paid before its coins land.
    EXPECT_EQ(game()->getCoins(), 100 + room->getChestCoins()[0]);
    step(2.5f);
    tap(world(c[0]));  // an open chest takes no second tap
    step(2.5f);
    EXPECT_EQ(room->getOpenedChests().size(), 1u);
}

TEST_F(Rewards, ChestRoomThreeThenVideoThenThreeMoreAndTheBestOnce) {
    push(ChestRoomScene::createScene(false));
    ChestRoomScene* room = layer<ChestRoomScene>();
    eng::Ptr<ChestRoomScene> keep(room);  // read after it has left
    openThree(room, 0);
    // Three chests use up a round: the room then blocks the others until a video earns three more.
    ASSERT_EQ(room->getOpenedChests().size(), 3u);
    EXPECT_FALSE(room->areChestsAllowed());
    EXPECT_FALSE(room->isBestGiven()) << "never in the first three";
    tap(world(chests(room)[3]));  // chests wait while the choice shows
    EXPECT_EQ(room->getOpenedChests().size(), 3u);

    eng::Node* watch = room->getContentLayer()->getChildByName("watch_ad");
    ASSERT_TRUE(watch);
    platform().clear();
    tap(world(watch));
    tap(world(watch));
    EXPECT_EQ(calls("watchVideoAd"), 1) << "the video button takes one tap";
    // Draining the queue delivers the video's reward, and the step after it lets the room remove
    // the button and unlock its chests.
    eng::MainQueue::drain();
    step(0.1f);
    EXPECT_TRUE(room->areChestsAllowed());
    EXPECT_EQ(room->getContentLayer()->getChildByName("watch_ad"), nullptr);
    openThree(room, 3);
    ASSERT_EQ(room->getOpenedChests().size(), 6u);
    ASSERT_FALSE(room->areChestsAllowed());
    ASSERT_TRUE(room->getContentLayer()->getChildByName("watch_ad"));
    // Cleared again, so a count of 1 means that the second round made a request of its own.
    platform().clear();
    tap(world(room->getContentLayer()->getChildByName("watch_ad")));
    EXPECT_EQ(calls("watchVideoAd"), 1);
    eng::MainQueue::drain();
    step(0.1f);
    ASSERT_TRUE(room->areChestsAllowed());
    openThree(room, 6);
    ASSERT_EQ(room->getOpenedChests().size(), 9u);
    step(0.5f);
    EXPECT_EQ(running(), root.get()) << "after nine chests the room leaves by itself";
    int total = 0, best = 0;
    // Small prizes end at 10 and the best starts at 30, so matching by amount finds the best prize
    // and nothing else.
    for (int v : room->getChestCoins()) {
        total += v;
        best += v == room->getBestReward();
    }
    EXPECT_GE(best, 1);
    EXPECT_TRUE(room->isBestGiven());
    EXPECT_EQ(game()->getCoins(), 100 + total);
}

TEST_F(Rewards, ChestRoomIgnoresAVideoItDidNotAskFor) {
    push(ChestRoomScene::createScene(false));
    ChestRoomScene* room = layer<ChestRoomScene>();
    openThree(room, 0);
    // The purpose is right but the room has not asked for a video; matching the purpose alone must
    // not unlock chests.
    game()->setWatchVideoFor(WATCH_VIDEO_FOR_CHEST_ROOM);
    GameEvents::post(WATCH_VIDEO_REWARD_NOTIFICATION);  // no request was made
    step();
    EXPECT_FALSE(room->areChestsAllowed());
}

TEST_F(Rewards, TodayRewardDayTenAndDayThirtyOne) {
    auto* s = eng::SettingsStore::getInstance();
    const double now = eng::Clock::getInstance().wallTime();
    // Nine full days and ten seconds ago makes today day 10; the ten seconds keep it clear of the
    // day's edge.
    s->setDoubleForKey("first_app_open_time", now - 9 * 86400.0 - 10);
    // A past win is stored for day 7 so that its tile has an amount to show.
    RetentionHelper::getInstance()->setRewardGot(7, 45);
    eng::Ptr<TodayReward> dlg = TodayReward::create();
    ASSERT_TRUE(dlg);
    root->addChild(dlg);
    dlg->show(false);
    EXPECT_EQ(dlg->getShownDay(), 10);
    std::vector<int> days;
    eng::Node* content = dlg->getPanel()->getChildByName("today-content");
    for (eng::Node* n : content->getChildren())
        if (n->getName() == "day-tile") days.push_back(n->getTag());
    EXPECT_EQ(days, (std::vector<int>{6, 7, 8, 9, 10}));
    for (eng::Node* n : content->getChildren()) {
        if (n->getName() != "day-tile" || n->getTag() != 7) continue;
        auto* won = n->getChildByName<MpbLabel>("day-won");
        ASSERT_TRUE(won);
        EXPECT_EQ(won->getString(), "45");
    }

    s->setDoubleForKey("first_app_open_time", now - 30 * 86400.0 - 10);
    // Showing the dialog again must refill the same content node, because the pointer taken
    // earlier is used for the checks below.
    dlg->show(false);
    step();
    EXPECT_EQ(dlg->getShownDay(), 31);
    for (eng::Node* n : content->getChildren()) EXPECT_NE(n->getName(), "day-tile");
    eng::Node* roll = dlg->getPanel()->getChildByName("roll_for_coins");
    // The panel measure 870 times the late layout's button height of 0.22 gives 191.4.
    EXPECT_FLOAT_EQ(roll->getPositionY(), 870 * 0.22f);

    // The roll takes the day, opens the slot machine with its table and roll-again after day 30.
    tap(world(roll));
    step(0.3f);
    SlotMachineScene* slot = layer<SlotMachineScene>();
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->isDailyMode());
    EXPECT_EQ(slot->getRewardDay(), 31);
    EXPECT_TRUE(slot->isRollAgainOffered());
    EXPECT_GT(RetentionHelper::getInstance()->getRewardGot(31), 0);

    // Turning the clock back a week neither lowers the day nor offers its reward again.
    s->setDoubleForKey("first_app_open_time", now - 24 * 86400.0);
    EXPECT_EQ(RetentionHelper::getInstance()->getDay(), 31);
}

// The settings are changed between calls without reloading anything, so the helper has to read
// them afresh on each call. Four questions are one short; five are enough, but not without the
// tutorial.
TEST_F(Rewards, TodayRewardAvailabilityNeedsFiveQuestionsAndTheTutorial) {
    auto* s = eng::SettingsStore::getInstance();
    s->setBoolForKey("tutorial-hint-shown", true);
    s->setIntegerForKey("total_question_completed_count", 4);
    EXPECT_FALSE(RetentionHelper::getInstance()->isTodaysRewardAvail());
    s->setIntegerForKey("total_question_completed_count", 5);
    EXPECT_TRUE(RetentionHelper::getInstance()->isTodaysRewardAvail());
    s->setBoolForKey("tutorial-hint-shown", false);
    EXPECT_FALSE(RetentionHelper::getInstance()->isTodaysRewardAvail());
}

TEST_F(Rewards, EnjoyCoinsClosedWithoutClaimCallsBackWithZero) {
    eng::Ptr<EnjoyCoins> dlg = EnjoyCoins::create();
    ASSERT_TRUE(dlg);
    root->addChild(dlg);
    std::vector<int> got;
    // The callback writes into a local list, so both the number of calls and their values can be
    // checked: one entry means that it fired once.
    dlg->registerCallback([&](EnjoyCoins::EventType t) { got.push_back(t); });
    dlg->show(false);
    tap(world(dlg->getDimLayer()) + eng::Vec2(0, -520));  // outside the panel
    step(0.5f);
    EXPECT_EQ(got, (std::vector<int>{0}));
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(Rewards, EnjoyCoinsClaimOfAZeroRewardFliesNothing) {
    game()->setRewardCoinForVideoAd(0);  // what "/videoad0" stores
    eng::Ptr<EnjoyCoins> dlg = EnjoyCoins::create();
    root->addChild(dlg);
    std::vector<int> got;
    dlg->registerCallback([&](EnjoyCoins::EventType t) { got.push_back(t); });
    dlg->show(false);
    step();
    // Claiming zero must still finish the dialog and report 0. The stored amount becomes -1
    // afterwards, a value distinct from the 0 set above.
    tap(world(dlg->getClaimButton()));
    step(1.0f);
    EXPECT_EQ(got, (std::vector<int>{0}));
    EXPECT_EQ(game()->getRewardCoinForVideoAd(), -1);
    EXPECT_EQ(game()->getCoins(), 100);
}

TEST_F(Rewards, VideoLinkOfZeroPaysNothing) {
    handleDeeplink("/videoad0");
    // The link's effect goes through the main queue, so the balance is read only after the queue
    // is drained and a frame has passed.
    eng::MainQueue::drain();
    step();
    EXPECT_EQ(game()->getCoins(), 100);
    handleDeeplink("/videoad-40");
    eng::MainQueue::drain();
    step();
    EXPECT_EQ(game()->getCoins(), 100);
}

TEST_F(Rewards, BonusCoinsFromABadRangePayOne) {
    // Both bounds are raised from 0 to 1, so the draw has one possible result and the checks can
    // use exact numbers.
    FirebaseManager::getInstance()->handleRemoteConfig(R"({"bonus_coin_range":"0,0"})");
    eng::Ptr<BonusCoins> b = BonusCoins::create(root.get());
    ASSERT_TRUE(b);
    platform().clear();
    b->show();
    EXPECT_EQ(b->getAmount(), 1);
    // The coin is paid when the bonus is shown; the four seconds that follow are only its
    // animation, after which it removes itself from the root.
    EXPECT_EQ(game()->getCoins(), 101);
    EXPECT_EQ(calls("trackFirebaseEvent"), 2);  // the view and the earning
    step(4.0f);
    EXPECT_EQ(root->getChildByName("BonusCoins"), nullptr) << "gone after its animation";
}

TEST_F(Rewards, RateTheAppAsksThePlatform) {
    eng::Ptr<Rate> dlg = Rate::create();
    ASSERT_TRUE(dlg);
    root->addChild(dlg);
    dlg->show(false);
    platform().clear();
    step();
    // One tap has to make one platform call and also close the dialog.
    tap(world(dlg->getPanel()->getChildByName("rate-the-app")));
    step(0.5f);
    EXPECT_EQ(calls("onRateApp"), 1);
    EXPECT_FALSE(dlg->isVisible());
}

// The desktop side: a video is a house card over the running scene that pays only at its end.
TEST_F(Rewards, DesktopVideoCardPaysOnlyWhenItsCountdownCompletes) {
    // This object takes the place of the recording platform. As it lives on the stack, the side
    // must be set back to null before the test returns, or later calls would reach a destroyed
    // object.
    DesktopPlatform side;
    setPlatformSide(&side);
    GameConfig::getInstance().houseAdSeconds = 2.0;
    int rewards = 0;
    // The observer counts into a local variable by reference, so it has to be removed before that
    // variable goes out of scope.
    const int id = GameEvents::addObserver([&](const std::string& name, const void*) {
        rewards += name == WATCH_VIDEO_REWARD_NOTIFICATION;
    });
    PCWatchVideoAd(WATCH_VIDEO_FOR_CHEST_ROOM);
    ASSERT_NE(HouseAdCard::current(), nullptr);
    EXPECT_TRUE(HouseAdCard::current()->isRewarded());
    // Halfway through the two seconds nothing is paid. The 3 s stepped after the early close would
    // have covered the full countdown, so a timer still running would show up as a reward.
    step(1.0f);
    EXPECT_EQ(rewards, 0);
    HouseAdCard::current()->closeEarly();  // the close button
    step(3.0f);
    EXPECT_EQ(rewards, 0) << "closing early forfeits the reward";
    EXPECT_EQ(HouseAdCard::current(), nullptr);

    PCWatchVideoAd(WATCH_VIDEO_FOR_CHEST_ROOM);
    step(1.5f);
    EXPECT_EQ(rewards, 0);
    // 1.5 s and 0.6 s make 2.1 s, just past the countdown. The queue is then drained because the
    // reward is delivered through it.
    step(0.6f);
    eng::MainQueue::drain();
    EXPECT_EQ(rewards, 1) << "paid once the countdown completed";
    EXPECT_EQ(HouseAdCard::current(), nullptr);
    // More time passes to show that the finished card does not pay again.
    step(3.0f);
    EXPECT_EQ(rewards, 1);
    GameEvents::removeObserver(id);
    setPlatformSide(nullptr);
}

TEST_F(Rewards, DesktopRatingTellsThePlayerWhenNothingOpens) {
    DesktopPlatform side;
    setPlatformSide(&side);
    // Clearing old messages first makes the later count of one belong to this test.
    eng::MessageBox::clearRecorded();
    GameConfig::getInstance().rateUrl = "https://tavora.example/rate";
    PCRateApp();
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
    GameConfig::getInstance().rateUrl = "javascript:alert(1)";  // refused by the link service
    PCRateApp();
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(eng::MessageBox::recorded()[0].title, "Rate the App");
    setPlatformSide(nullptr);
}

}  // namespace

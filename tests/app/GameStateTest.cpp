// GameStateTest.cpp: coins, counters, session, reward messages and dialog triggers of MpbGame,
// and the level start times the achievement book keeps.
#include <gtest/gtest.h>

#include <climits>

#include "platform/PlatformBridge.h"
#include "rewards/Achievements.h"
#include "tests/app/GameTestEnv.h"

// Drives MpbGame through its public calls and checks the results in the key-value store, in the
// posted events and in the calls recorded by a scripted platform. Many tests also check that no
// writes are left pending, since a change that is stored but not flushed could be lost. Reward
// messages run through one table of cases, each stating the balance change, the video count and
// the notification it should cause. The last test turns to Achievements and a settable clock.
class GameState : public GameTest {};

TEST_F(GameState, FreshBalanceIsTheRemoteStartingAmount) {
    auto* g = MpbGame::getInstance();
    EXPECT_EQ(g->getCoins(), 100);
    // Nothing is stored yet, so the balance follows the remote amount, and reading it must not
    // store it either.
    FirebaseManager::getInstance()->handleRemoteConfig(R"({"starting_coin_amount":250})");
    EXPECT_EQ(g->getCoins(), 250);
    EXPECT_FALSE(store()->hasKey("coins"));
    // The first real change fixes the balance at 251, which is why the starting amount of 5 that
    // follows has no effect.
    g->addCoins(1, false);
    FirebaseManager::getInstance()->handleRemoteConfig(R"({"starting_coin_amount":5})");
    EXPECT_EQ(g->getCoins(), 251);
}

TEST_F(GameState, SpendingRaisesSpentCoinsAndNotifiesOnlyWhenAsked) {
    auto* g = MpbGame::getInstance();
    g->setCoins(200);
    // Drops the events of the setup so that the counts below come from addCoins.
    events.clear();
    g->addCoins(-50, true);
    EXPECT_EQ(g->getCoins(), 150);
    EXPECT_EQ(g->getSpentCoins(), 50);
    EXPECT_EQ(countEvents(COINS_CHANGED_NOTIFICATION), 1);
    // Without a third argument addCoins flushes by itself; the commit test below covers the other
    // way.
    EXPECT_FALSE(store()->hasPendingWrites());
    g->addCoins(50, false);
    // A gain leaves the spent total at 50, and with false as second argument the event count stays
    // at 1.
    EXPECT_EQ(g->getCoins(), 200);
    EXPECT_EQ(g->getSpentCoins(), 50);
    EXPECT_EQ(countEvents(COINS_CHANGED_NOTIFICATION), 1);
}

TEST_F(GameState, GiftsFromOutsideSaturateTheBalance) {
    auto* g = MpbGame::getInstance();
    g->setCoins(100);
    // The first gift already passes the limit (100 + 2147483647), and the second shows that the
    // balance stays at the cap.
    for (int i = 0; i < 2; ++i) g->giveRewardsHandler(R"({"type":"gift","coins":2147483647})");
    EXPECT_EQ(g->getCoins(), INT_MAX) << "two large gifts must not wrap the balance around";
    // INT_MAX plus INT_MIN is -1, which fits. The amount spent, 2147483648, is one more than an
    // int holds, so that total stops at INT_MAX.
    g->addCoins(INT_MIN, false);
    EXPECT_EQ(g->getCoins(), -1);
    EXPECT_EQ(g->getSpentCoins(), INT_MAX);
}

TEST_F(GameState, CoinsCanJoinTheCallersCommit) {
    auto* g = MpbGame::getInstance();
    g->setCoins(10);
    // The last false leaves the flush to the caller, so the coins can be saved together with other
    // changes.
    g->addCoins(5, false, false);
    EXPECT_EQ(g->getCoins(), 15);
    EXPECT_TRUE(store()->hasPendingWrites()) << "left for the caller's flush";
    ASSERT_TRUE(store()->flush());
}

TEST_F(GameState, DisplayCoinsFollowUntilSet) {
    auto* g = MpbGame::getInstance();
    g->setCoins(40);
    EXPECT_EQ(g->getDisplayCoins(), 40);
    // A set display value is detached from the balance, so 10 plus 5 shows 15 while 40 coins
    // remain; -1 joins them again.
    g->setDisplayCoins(10);
    g->addDisplayCoins(5);
    EXPECT_EQ(g->getDisplayCoins(), 15);
    g->setDisplayCoins(-1);
    EXPECT_EQ(g->getDisplayCoins(), 40);
    g->setCoins(1234567);
    EXPECT_EQ(g->getCoinsGrouped(), "1,234,567");
}

TEST(PriceGrouped, GroupsOfThree) {
    // The table covers both sides of the first comma (999 and 1,000), a sign before a group, and
    // INT_MIN, whose absolute value does not fit an int.
    struct Case {
        int v;
        const char* s;
    } cases[] = {{0, "0"},          {100, "100"},        {999, "999"},
                 {1000, "1,000"},   {12345, "12,345"},   {1234567, "1,234,567"},
                 {-1234, "-1,234"}, {INT_MIN, "-2,147,483,648"}};
    for (auto& c : cases) EXPECT_EQ(MpbGame::getPriceGrouped(c.v), c.s);
}

TEST_F(GameState, FreeSolveCounter) {
    auto* g = MpbGame::getInstance();
    EXPECT_TRUE(g->isFreeSolveHintEnabled());
    // Before this reset the hint is free without any count. Afterwards it takes 15 solved puzzles,
    // so 14 must still say no.
    g->resetSolvedPuzzlesCountForFreeSolveHint();
    EXPECT_FALSE(g->isFreeSolveHintEnabled());
    for (int i = 0; i < 14; ++i) g->incrSolvedPuzzlesCountForFreeSolveHint();
    EXPECT_FALSE(g->isFreeSolveHintEnabled());
    g->incrSolvedPuzzlesCountForFreeSolveHint();
    EXPECT_TRUE(g->isFreeSolveHintEnabled());
    EXPECT_EQ(store()->getIntegerForKey("solved_puzzles_without_hints_for_free_solve_hint"), 15);
}

TEST_F(GameState, SettingsFlagsAreCachedAndStored) {
    // Written before the game is asked about them in this test, so the stored false has to win
    // over whatever a missing key would mean.
    store()->setBoolForKey("sound", false);
    store()->setBoolForKey("ad", false);
    auto* g = MpbGame::getInstance();
    EXPECT_FALSE(g->isSoundEnabled());
    EXPECT_EQ(g->playSound("sounds/Guess_Correct.mp3"), 0);
    EXPECT_FALSE(g->isAd());
    g->setSoundEnabled(true);
    EXPECT_TRUE(store()->getBoolForKey("sound"));
    g->setFBShareSuccess();
    g->setTweetSuccess();
    EXPECT_TRUE(g->isFBShared() && g->isTweeted());
    EXPECT_TRUE(store()->getBoolForKey("fb-video-shared") && store()->getBoolForKey("tweeted"));
    g->setFBLoginSuccess();
    EXPECT_EQ(countEvents(FB_CONNECT_NOTIFICATION), 1);
    EXPECT_TRUE(store()->getBoolForKey("fb-user"));
    EXPECT_FALSE(g->isSoundPlaying(-1));
}

TEST_F(GameState, SoundListHasEveryFileOnce) {
    auto files = MpbGame::soundFiles();
    EXPECT_EQ(files.size(), 36u);
    EXPECT_EQ(files.front(), "sounds/Guess_ButtonClick.mp3");
    EXPECT_EQ(files.back(), "sounds/CrossWord_CorrectLetter_8.mp3");
    // std::unique notices only neighbouring repeats, so the list is sorted first; getting end()
    // back means no name occurs twice.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::unique(files.begin(), files.end()), files.end());
}

TEST_F(GameState, FirstSessionSendsNewPlayerAndSetsTutorials) {
    auto* g = MpbGame::getInstance();
    EXPECT_TRUE(g->isTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY));  // before the session count
    // Scripted so that the country in the expected event text is known.
    platform().script.country = "DE";
    g->incrUserSession();
    EXPECT_EQ(g->getUserSession(), 1);
    // The test does not fix the cohort, so it checks the range and builds the expected event from
    // the stored number.
    int cohort = store()->getIntegerForKey("user-cohort-number");
    EXPECT_GE(cohort, 1);
    EXPECT_LE(cohort, 10);
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent"),
              (std::vector<std::string>{"new_player",
                                        R"({"user_country":"DE","cohort_number":)" + std::to_string(cohort) + "}"}));
    EXPECT_EQ(platform().lastArgs("trackEvent"), (std::vector<std::string>{"New Player", ""}));
    EXPECT_TRUE(g->isTutorialNeeded(TUTORIAL_TIME_FIRST));
    g->setTutorialNeeded(TUTORIAL_TIME_FIRST, false);
    EXPECT_FALSE(g->isTutorialNeeded(TUTORIAL_TIME_FIRST));
    EXPECT_EQ(g->getCohortNumber(), cohort);  // drawn once
}

TEST_F(GameState, LaterSessionSendsNothingAndNeedsNoTutorial) {
    // Three stored sessions make this the fourth, which rules out both the new player events and
    // the tutorials.
    store()->setIntegerForKey("user-session", 3);
    auto* g = MpbGame::getInstance();
    g->incrUserSession();
    EXPECT_EQ(g->getUserSession(), 4);
    EXPECT_EQ(platform().count("trackFirebaseEvent"), 0);
    EXPECT_FALSE(g->isTutorialNeeded(TUTORIAL_TIME_FIRST));
    EXPECT_FALSE(g->isTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY));
}

TEST_F(GameState, TriggerDialogCutsAt29Characters) {
    auto* g = MpbGame::getInstance();
    // Longer than the limit of 29, so the cut shows; "dialog-rate" has 11 characters and must pass
    // unchanged.
    const std::string name(40, 'x');
    g->triggerDialogByNotif(name);
    ASSERT_NE(lastEvent(DIALOG_TRIGGER_NOTIFICATION), nullptr);
    EXPECT_EQ(lastEvent(DIALOG_TRIGGER_NOTIFICATION)->text, name.substr(0, 29));
    g->triggerDialogByNotif("dialog-rate");
    EXPECT_EQ(lastEvent(DIALOG_TRIGGER_NOTIFICATION)->text, "dialog-rate");
}

TEST_F(GameState, BannerSizePostsShowOrHide) {
    auto* g = MpbGame::getInstance();
    g->setBannerAdSize(eng::Size(320, 50));
    EXPECT_EQ(lastEvent(REMOVE_ADS_NOTIFICATION)->text, "show-button");
    // An empty size stands for no banner, and the button is hidden along with it.
    g->setBannerAdSize(eng::Size(0, 0));
    EXPECT_EQ(lastEvent(REMOVE_ADS_NOTIFICATION)->text, "hide-button");
}

TEST_F(GameState, UpdateDialogRule) {
    auto* g = MpbGame::getInstance();
    // With an update on offer from the start, the first refusal can come only from the
    // critical_update setting.
    platform().script.updateAvailable = true;
    EXPECT_FALSE(g->canShowUpdateDialog());
    EXPECT_EQ(platform().count("isUpdateAvailable"), 0);  // asked last
    FirebaseManager::getInstance()->handleRemoteConfig(R"({"critical_update":1})");
    EXPECT_TRUE(g->canShowUpdateDialog());
    // The day last shown equals today, so the dialog is held back. Setting it to 0 lifts that,
    // which leaves the platform's answer as the sole reason for the final refusal.
    g->setLastDayShownUpdateDialog(1);  // today is day 1: no first-open time stored
    EXPECT_FALSE(g->canShowUpdateDialog());
    g->setLastDayShownUpdateDialog(0);
    platform().script.updateAvailable = false;
    EXPECT_FALSE(g->canShowUpdateDialog());
}

// ---- reward messages ------------------------------------------------------------------------

struct RewardCase {
    // Also becomes the test's name, so it must stay unique after the name function below has
    // replaced its spaces.
    const char* what;
    // Kept as an int and cast to WATCH_VIDEO_FOR in the test, so the table can name purposes by
    // number.
    int purpose;
    const char* json;
    int coins;           // change of the balance
    int videos;          // change of video_ads_watched_today
    const char* event;   // the one notification expected ("" none)
    bool enjoyDialog;
};

// Derives from the fixture and the parameter interface, so each row runs as a test of its own with
// its own setup.
class Rewards : public GameTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, Pay) {
    const RewardCase& c = GetParam();
    auto* g = MpbGame::getInstance();
    g->setCoins(100);
    // setCoins comes before this line so that its events are not counted as the reward's.
    events.clear();
    g->setWatchVideoFor(static_cast<WATCH_VIDEO_FOR>(c.purpose));
    g->giveRewardsHandler(c.json);
    EXPECT_EQ(g->getCoins(), 100 + c.coins);
    EXPECT_EQ(g->getVideoAdsWatchedToday(), c.videos);
    for (const char* ev : {FREE_HINT_BY_AD_NOTIFICATION, WATCH_VIDEO_REWARD_NOTIFICATION, COINS_CHANGED_NOTIFICATION})
        EXPECT_EQ(countEvents(ev), std::string(c.event) == ev ? 1 : 0) << ev;
    const PostedEvent* dlg = lastEvent(DIALOG_TRIGGER_NOTIFICATION);
    EXPECT_EQ(dlg != nullptr, c.enjoyDialog);
    if (dlg) EXPECT_EQ(dlg->text, "dialog-enjoy-coins");
    // Paying must end flushed, whether or not the message paid anything.
    EXPECT_FALSE(store()->hasPendingWrites());
}

// For purposes 0 and 5 a video pays 15 whatever positive amount the message names, so 1 and 80
// give the same; a 0 in "coins" or "value" pays nothing but still counts the video. A hint is
// granted even with "value":0. Messages of another type, or of none, pay their own positive amount
// and leave the video count alone. Unreadable text changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Messages, Rewards,
    ::testing::Values(
        RewardCase{"expose hint", 1, R"({"type":"watch-video","coins":50})", 0, 1, FREE_HINT_BY_AD_NOTIFICATION, false},
        RewardCase{"remove hint", 3, R"({"type":"watch-video"})", 0, 1, FREE_HINT_BY_AD_NOTIFICATION, false},
        RewardCase{"solve hint", 4, R"({"type":"watch-video","value":0})", 0, 1, FREE_HINT_BY_AD_NOTIFICATION, false},
        RewardCase{"no caller", 2, R"({"type":"watch-video"})", 0, 1, WATCH_VIDEO_REWARD_NOTIFICATION, false},
        RewardCase{"double reward", 6, R"({"type":"watch-video","coins":9})", 0, 1, WATCH_VIDEO_REWARD_NOTIFICATION, false},
        RewardCase{"slot machine", 7, R"({"type":"watch-video"})", 0, 1, WATCH_VIDEO_REWARD_NOTIFICATION, false},
        RewardCase{"chest room", 8, R"({"type":"watch-video"})", 0, 1, WATCH_VIDEO_REWARD_NOTIFICATION, false},
        RewardCase{"coins video pays 15", 0, R"({"type":"watch-video","coins":1})", 15, 1, "", true},
        RewardCase{"coins video 5 pays 15", 5, R"({"type":"watch-video","coins":80})", 15, 1, "", true},
        RewardCase{"coins video with 0", 0, R"({"type":"watch-video","coins":0})", 0, 1, "", false},
        RewardCase{"no video was ready", 0, R"({"type":"watch-video","value":0})", 0, 1, "", false},
        RewardCase{"gift", 1, R"({"type":"gift","coins":30})", 30, 0, COINS_CHANGED_NOTIFICATION, false},
        RewardCase{"no type", 0, R"({"coins":5})", 5, 0, COINS_CHANGED_NOTIFICATION, false},
        RewardCase{"negative", 0, R"({"type":"gift","coins":-30})", 0, 0, "", false},
        RewardCase{"coins as text", 0, R"({"type":"gift","coins":"30"})", 0, 0, "", false},
        RewardCase{"bad JSON", 0, R"({"type":"watch-video","coins":)", 0, 0, "", false},
        RewardCase{"not an object", 0, "[1,2]", 0, 0, "", false},
        RewardCase{"empty", 0, "", 0, 0, "", false}),
    [](const ::testing::TestParamInfo<RewardCase>& i) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "bad JSON"
        // becomes "bad_JSON".
        std::string s = i.param.what;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST_F(GameState, VideoRewardUsesTheConfiguredAmountAndReportsEarning) {
    auto* g = MpbGame::getInstance();
    g->setCoins(0);
    // The configured 40 is paid although the message says 1, and the earning event must report the
    // 40 as well.
    g->setRewardCoinForVideoAd(40);
    g->setWatchVideoFor(WATCH_VIDEO_FOR_COINS);
    g->giveRewardsHandler(R"({"type":"watch-video","coins":1})");
    EXPECT_EQ(g->getCoins(), 40);
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent"),
              (std::vector<std::string>{"earn_virtual_currency", R"({"virtual_currency_name":"coins","value":40})"}));
}

TEST_F(GameState, VideoWatcherIsReportedOnce) {
    auto* g = MpbGame::getInstance();
    g->setWatchVideoFor(WATCH_VIDEO_FOR_EXPOSE_HINT);
    g->giveRewardsHandler(R"({"type":"watch-video"})");
    // The same message twice: the view is tracked both times, the watcher event just once.
    g->giveRewardsHandler(R"({"type":"watch-video"})");
    int views = 0, watcher = 0;
    for (auto& c : platform().calls()) {
        if (c.method != "trackEvent") continue;
        // The recorded argument carries its own quotation marks, so the text compared must include
        // them.
        if (c.args[0] == "\"Video Ad View\"") ++views;
        if (c.args[0] == "\"Video Watcher\"") ++watcher;
    }
    EXPECT_EQ(views, 2);
    EXPECT_EQ(watcher, 1);
    // The default is true, so a false result proves that the flag was stored and not merely
    // missing.
    EXPECT_FALSE(store()->getBoolForKey("Video Watcher", true));
}

// The solve-time achievements count from the first opening of a level, so reopening one (after
// leaving it unfinished) must not move its start.
TEST_F(GameState, LevelStartTimeIsWrittenOnceAndFlushed) {
    auto* a = Achievements::getInstance();
    auto& clock = eng::Clock::getInstance();
    const int t0 = int(clock.wallTime());
    a->setLevelstartTime("movies", 3);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(store()->getIntegerForKey("level_start_time_movies_3", -1), t0);
    EXPECT_FALSE(store()->hasPendingWrites());

    // A stored 0 (as a restored save holds for a level never opened) counts as not yet opened.
    store()->setIntegerForKey("level_start_time_food_3", 0);
    // Moves the clock so a rewritten start would show: movies 3 must keep t0, while movies 4 and
    // the zeroed food 3 take t0 + 500.
    clock.setWallTime(t0 + 500);
    a->setLevelstartTime("movies", 3);
    a->setLevelstartTime("movies", 4);
    a->setLevelstartTime("food", 3);
    struct Case {
        const char* key;
        int time;
    } cases[] = {{"level_start_time_movies_3", t0},
                 {"level_start_time_movies_4", t0 + 500},
                 {"level_start_time_food_3", t0 + 500}};
    for (const auto& c : cases) EXPECT_EQ(store()->getIntegerForKey(c.key, -1), c.time) << c.key;
    // Holds after the reopening and both first openings, so the caller has no flush to do.
    EXPECT_FALSE(store()->hasPendingWrites());
}

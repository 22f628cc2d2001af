// AchievementsBookTest.cpp: the achievement book on the shipped catalogue and a real settings
// store: pending and committed states across restarts, paying once, and the checks.
#include <gtest/gtest.h>

#include "app/GameConfig.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Clock.h"
#include "engine/core/MainQueue.h"
#include "engine/services/OpenUrl.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformSide.h"
#include "engine/services/FileUtils.h"
#include "platform/PlatformBridge.h"
#include "rewards/AchievementRules.h"
#include "tests/common/TempDir.h"
#include "tests/rewards_achievements/AchievementsFixture.h"

using Ids = std::vector<std::string>;

TEST_F(AchievementsTest, ShippedCatalogueHoldsEveryEvaluatedIdInOrder) {
    const Ids ids = book()->getAchievementIds();
    // An assertion that ends the test, since the loops below would say little about a catalogue of
    // another size.
    ASSERT_EQ(ids.size(), 28u);
    for (const std::string& id : achievement_rules::evaluatedIds()) {
        EXPECT_TRUE(book()->hasAchievement(id)) << id;
        EXPECT_FALSE(book()->getStringValue(id, "name", false).empty()) << id;
        EXPECT_FALSE(book()->getStringValue(id, "description", false).empty()) << id;
        EXPECT_GT(book()->getIntValue(id, "reward"), 0) << id;
        // The reader leaves out a counted entry without a progress-base; this also rules out a
        // base of 0.
        if (achievement_rules::isCounted(id)) EXPECT_GT(book()->getIntValue(id, "progress-base"), 0) << id;
    }
    // The order numbers must run from 1 to 28 without gaps. Older saves store these numbers, so
    // moving an entry would make such a save restore a different achievement.
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(book()->getIntValue(ids[i], "order"), int(i) + 1) << ids[i];
    EXPECT_EQ(book()->getLockedAchievementIds(), ids);
    EXPECT_EQ(book()->getCompletionPercent(), 0);
    // Descriptions wrap at 29 characters for the popup.
    for (const std::string& id : ids) {
        // The last argument asks for the wrapped text; with false the text is only read, as above.
        const std::string wrapped = book()->getStringValue(id, "description", true);
        size_t start = 0;
        // The loop has no condition of its own, so that the last line, which has no line break
        // after it, is measured before the break ends it.
        for (size_t nl = wrapped.find('\n'); ; nl = wrapped.find('\n', start)) {
            const size_t len = (nl == std::string::npos ? wrapped.size() : nl) - start;
            // wordWrap leaves long words whole, so this also shows that no shipped description has
            // a word of over 29 characters.
            EXPECT_LE(len, 29u) << id;
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
}

TEST_F(AchievementsTest, MissingCatalogueLeavesTheFeatureEmpty) {
    TempDir empty;
    // The resource root and the stored pending id are both set before the test first uses the
    // book, so the book meets them when it loads.
    eng::FileUtils::getInstance()->setResourceRoot(empty.path());
    store()->setStringForKey(Achievements::kPendingKey, R"({"ids":["solve_10_levels"]})");
    store()->flush();
    EXPECT_TRUE(book()->getAchievementIds().empty());
    EXPECT_TRUE(book()->getPendingIds().empty());
    // The id is one the rules know, but an id is accepted only if the catalogue holds it. The -1
    // from the commit means nothing was paid.
    EXPECT_FALSE(book()->setUnlocked("solve_10_levels", true));
    EXPECT_EQ(book()->commitUnlocked("solve_10_levels"), -1);
    EXPECT_EQ(book()->getCompletionPercent(), 0);
    book()->showPendingUnlock();
    EXPECT_EQ(countEvents(SHOW_UNLOCKED_ACHIEVEMENT), 0);
    // Ten levels meet the first limit, so the check does have an id to unlock, and the missing
    // catalogue is what keeps it out of the pending list.
    setInt("category_popculture_level", 10);
    book()->checkAchievementsAboutLevelComplete();
    EXPECT_TRUE(book()->getPendingIds().empty());
}

// A condition met again before the popup does not queue a second announcement, and the commit
// pays once, in the same flush as the unlock, surviving a restart.
TEST_F(AchievementsTest, PendingIsAnnouncedAndPaidOnce) {
    // A known balance, so that the later sums show exactly what each commit paid.
    game()->setCoins(100);
    // True means the id was newly queued. A repeat returns false and leaves the list as it was, so
    // callers can announce on true alone.
    EXPECT_TRUE(book()->setUnlocked("solve_10_levels", false));
    EXPECT_FALSE(book()->setUnlocked("solve_10_levels", false));
    EXPECT_TRUE(book()->setUnlocked("tweet", false));
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_10_levels", "tweet"}));
    EXPECT_EQ(store()->getStringForKey(Achievements::kPendingKey), R"({"ids":["solve_10_levels","tweet"]})");
    // setUnlocked flushes by itself; an id still unwritten would be lost if the game closed before
    // the popup.
    EXPECT_FALSE(store()->hasPendingWrites());
    // The oldest pending id is shown first, in order of unlocking.
    EXPECT_EQ(book()->getShowPendingAchievementId(), "solve_10_levels");
    EXPECT_FALSE(book()->setUnlocked("no_such_achievement", false));

    // Read from the catalogue rather than written here, so a change of rewards does not break the
    // test.
    const int reward = book()->getIntValue("solve_10_levels", "reward");
    // The commit returns the coins paid, sets the unlocked flag and takes the id off the pending
    // list. All of it must already be on disk here: a partial write could pay twice or not at all.
    EXPECT_EQ(book()->commitUnlocked("solve_10_levels"), reward);
    EXPECT_FALSE(store()->hasPendingWrites());
    EXPECT_EQ(game()->getCoins(), 100 + reward);
    EXPECT_TRUE(store()->getBoolForKey("in_game_achievement_solve_10_levels"));
    EXPECT_EQ(book()->getPendingIds(), (Ids{"tweet"}));
    EXPECT_EQ(book()->getUnlockedAchievementIds(), (Ids{"solve_10_levels"}));
    // The id is no longer pending, so a second commit pays nothing, and an id already unlocked
    // cannot be queued again to earn the reward anew.
    EXPECT_EQ(book()->commitUnlocked("solve_10_levels"), -1);
    EXPECT_FALSE(book()->setUnlocked("solve_10_levels", false));
    EXPECT_EQ(game()->getCoins(), 100 + reward);

    // The tweet achievement is the game state's tweeted flag.
    const int tweetReward = book()->getIntValue("tweet", "reward");
    EXPECT_EQ(book()->commitUnlocked("tweet"), tweetReward);
    EXPECT_TRUE(game()->isTweeted());
    // No second flag is kept for it, so the two can never disagree.
    EXPECT_FALSE(store()->hasKey("in_game_achievement_tweet"));
    EXPECT_FALSE(store()->hasPendingWrites());

    // From here on the book can rely only on what was stored, not on lists in memory.
    relaunch();
    EXPECT_TRUE(book()->getPendingIds().empty());
    EXPECT_EQ(book()->getUnlockedAchievementIds(), (Ids{"solve_10_levels", "tweet"}));
    EXPECT_EQ(game()->getCoins(), 100 + reward + tweetReward);
    // Two of 28 is 7.14 per cent, cut to 7.
    EXPECT_EQ(book()->getCompletionPercent(), 7);
}

// Older saves hold "order" numbers; repeated and out-of-range ones and ids already announced
// are dropped, and every copy goes with one commit.
TEST_F(AchievementsTest, RestartRestoresPendingIdsFromEitherForm) {
    // 18 is solve_level_in_8_min, and its repeat is dropped. 99 and 0 lie outside the 28
    // positions. 1 is solve_10_levels again, already named by its id. 7 is in range, but its
    // achievement is the one flagged as unlocked on the next line.
    store()->setStringForKey(Achievements::kPendingKey, R"({"ids":[18,18,99,0,"solve_10_levels",1,7]})");
    store()->setBoolForKey("in_game_achievement_unlock_1_category", true);
    store()->flush();
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_level_in_8_min", "solve_10_levels"}));
    EXPECT_EQ(book()->getUnlockedAchievementIds(), (Ids{"unlock_1_category"}));
    book()->commitUnlocked("solve_level_in_8_min");
    // The commit writes the list back as ids, so an older save loses its number form with the
    // first change.
    EXPECT_EQ(store()->getStringForKey(Achievements::kPendingKey), R"({"ids":["solve_10_levels"]})");
    relaunch();
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_10_levels"}));
}

TEST_F(AchievementsTest, LevelCountUnlocksAtTenAndReportsOnce) {
    setInt("category_popculture_level", 9);
    book()->checkAchievementsAboutLevelComplete();
    EXPECT_TRUE(book()->getPendingIds().empty());
    EXPECT_EQ(book()->getProgress("solve_10_levels"), 9);
    // Levels are summed over the categories: 9 + 1 = 10 reaches the limit, though neither category
    // does so alone.
    setInt("category_movies_level", 1);
    book()->checkAchievementsAboutLevelComplete();
    // The repeated check must add neither a second pending id nor a second tracking event.
    book()->checkAchievementsAboutLevelComplete();
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_10_levels"}));
    EXPECT_EQ(tracked("Solved 10 Levels"), 1);
    // Progress is the plain count, the same 10 for each of these ids whatever its own target.
    for (const char* id : {"solve_10_levels", "solve_50_levels", "solve_200_levels"}) EXPECT_EQ(book()->getProgress(id), 10) << id;
    // Every category finished: 140 levels, short of 150 until downloaded categories or daily
    // crosswords add theirs.
    for (const std::string& c : PuzzleHelper::getInstance()->getCategories()) setInt("category_" + c + "_level", 10);
    book()->checkAchievementsAboutLevelComplete();
    EXPECT_EQ(book()->getProgress("solve_150_levels"), 140);
    // One check can pass several limits at once. The jump from 10 to 140 queues 20, 50 and 100
    // together, from the lowest up, behind the id already waiting.
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_10_levels", "solve_20_levels", "solve_50_levels", "solve_100_levels"}));
    EXPECT_EQ(tracked("Solved 100 Levels"), 1);
    EXPECT_EQ(tracked("Solved 150 Levels"), 0);
}

// Daily crosswords count on their own and as levels: with the shipped 140 levels finished, ten
// daily crosswords reach 150.
TEST_F(AchievementsTest, DailyCrosswordsCountTowardsLevels) {
    for (const std::string& c : PuzzleHelper::getInstance()->getCategories()) setInt("category_" + c + "_level", 10);
    setInt("total_completed_daily_quizzes", 10);
    // Makes sure the helper reads the key set above; otherwise the failures below would point at
    // the wrong place.
    ASSERT_EQ(DailyQuizHelper::getInstance()->getTotalDailyQuizzesCompleted(), 10);
    // The daily check must run the level limits too, since no level check is called in this test.
    book()->checkAchievementsAboutDailyQuizzes();
    const Ids& p = book()->getPendingIds();
    // Only presence is checked, because the lower level limits are queued as well. Ten daily
    // crosswords lie between the limits of 7 and 14, and 140 + 10 = 150 just reaches the level
    // limit.
    for (const char* id : {"solve_1_daily_crossword", "solve_7_daily_crosswords", "solve_150_levels"})
        EXPECT_NE(std::find(p.begin(), p.end(), id), p.end()) << id;
    for (const char* id : {"solve_14_daily_crosswords", "solve_200_levels"})
        EXPECT_EQ(std::find(p.begin(), p.end(), id), p.end()) << id;
    EXPECT_EQ(book()->getProgress("solve_200_levels"), 150);
    EXPECT_EQ(book()->getProgress("solve_14_daily_crosswords"), 10);
    EXPECT_EQ(tracked("Solved 150 Levels"), 1);
}

TEST_F(AchievementsTest, CategoryCountWaitsForTheHintTutorial) {
    // Two categories are open in the store, yet the count stays 0 until the tutorial flag is set
    // further down.
    store()->setBoolForKey("is_category_locked_80s", false);
    store()->setBoolForKey("is_category_locked_food", false);
    store()->flush();
    book()->checkAchievementsAboutCategoryUnlock();
    EXPECT_TRUE(book()->getPendingIds().empty());
    EXPECT_EQ(book()->getProgress("unlock_1_category"), 0);
    store()->setBoolForKey("tutorial-hint-shown", true);
    store()->flush();
    book()->checkAchievementsAboutCategoryUnlock();
    EXPECT_EQ(book()->getPendingIds(), (Ids{"unlock_1_category"}));
    // Compared with the book's own count instead of a fixed number. The pending list limits it as
    // well: with only unlock_1_category in it, the count is below 5.
    EXPECT_EQ(book()->getProgress("unlock_5_categories"), book()->countUnlockedCategories());
    EXPECT_GE(book()->countUnlockedCategories(), 1);
}

TEST_F(AchievementsTest, DaysInARowThroughTheStartCheck) {
    auto& clock = eng::Clock::getInstance();
    const double t0 = 1'800'000'000;
    const int h = 3600;
    clock.setWallTime(t0);
    // Set to a value other than 0 so that a reset would show. The first counted start must leave
    // it alone.
    setInt("video_ads_watched_today", 3);
    book()->checkAchievementsAboutPlayConsecutiveDays();
    EXPECT_EQ(store()->getIntegerForKey("app_opened_consecutive_days"), 1);
    EXPECT_EQ(store()->getIntegerForKey("last_app_opened_time"), int(t0));
    EXPECT_EQ(game()->getVideoAdsWatchedToday(), 3);
    struct Step {
        double after;  // hours since the last counted start
        int days;
        // Each step builds on the one before. 30 h moves the base to t0 + 30 h, -1 lies an hour
        // before that new base and changes nothing, and 50 h restarts the streak with the base at
        // t0 + 80 h.
        bool videosReset;
    } steps[] = {{23, 1, false}, {30, 2, true}, {-1, 2, false}, {50, 1, true}};
    double last = t0;
    for (const Step& s : steps) {
        // Filled again for each step, as an earlier reset would otherwise hide whether this one
        // happened.
        setInt("video_ads_watched_today", 3);
        clock.setWallTime(last + s.after * h);
        book()->checkAchievementsAboutPlayConsecutiveDays();
        EXPECT_EQ(store()->getIntegerForKey("app_opened_consecutive_days"), s.days) << s.after << " h";
        EXPECT_EQ(game()->getVideoAdsWatchedToday(), s.videosReset ? 0 : 3) << s.after << " h";
        // Follows the rule under test: a start less than 24 h after the base leaves the base where
        // it was, so the next step is measured from the same time.
        if (s.after >= 24) last += s.after * h;
        EXPECT_EQ(store()->getIntegerForKey("last_app_opened_time"), int(last)) << s.after << " h";
        EXPECT_FALSE(store()->hasPendingWrites());
    }
    // Written straight to the store, so the check must read the stored count. 25 h later it goes
    // from 6 to 7 and reaches the first limit for days.
    setInt("app_opened_consecutive_days", 6);
    clock.setWallTime(last + 25 * h);
    book()->checkAchievementsAboutPlayConsecutiveDays();
    EXPECT_EQ(book()->getPendingIds(), (Ids{"play_7_consecutive_days"}));
    EXPECT_EQ(book()->getProgress("play_14_consecutive_days"), 7);
}

TEST_F(AchievementsTest, SolveTimeCountsFromTheFirstOpening) {
    auto& clock = eng::Clock::getInstance();
    const double t0 = 1'800'000'000;
    clock.setWallTime(t0);
    book()->setLevelstartTime("movies", 2);
    clock.setWallTime(t0 + 60);
    book()->setLevelstartTime("movies", 2);  // reopened: the first time stays
    clock.setWallTime(t0 + 89);
    // 89 s after the first opening is under all four limits, so one solve queues them together,
    // the easiest first.
    book()->checkAchievementsAboutLevelSolveTime("movies", 2);
    EXPECT_EQ(book()->getPendingIds(),
              (Ids{"solve_level_in_8_min", "solve_level_in_4_min", "solve_level_in_3_min", "solve_level_in_90_sec"}));
    // A level never opened has no time; a clock set back unlocks nothing.
    relaunch();
    // After the restart the list exists only in the store. Removing it there, before the book is
    // used again, gives the second half an empty start.
    store()->deleteValueForKey(Achievements::kPendingKey);
    store()->flush();
    book()->checkAchievementsAboutLevelSolveTime("music", 0);
    clock.setWallTime(t0);
    book()->setLevelstartTime("music", 1);
    // The solve now lies 30 s before the stored opening, and a negative time must not pass as a
    // very fast one.
    clock.setWallTime(t0 - 30);
    book()->checkAchievementsAboutLevelSolveTime("music", 1);
    EXPECT_TRUE(book()->getPendingIds().empty());
}

TEST_F(AchievementsTest, HintsAndSpendingAndPlatformReports) {
    // This one call raises the stored counter and checks the limits itself; no separate check
    // follows.
    book()->incrTotalSolvedLevelsWithoutHints();
    EXPECT_EQ(store()->getIntegerForKey("total_solved_levels_without_hints"), 1);
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_level_without_hints"}));
    for (int i = 0; i < 4; ++i) book()->incrTotalSolvedLevelsWithoutHints();
    EXPECT_EQ(book()->getProgress("solve_5_levels_without_hints"), 5);
    EXPECT_EQ(book()->getPendingIds().back(), "solve_5_levels_without_hints");

    game()->setCoins(3000);
    // Spending is counted from negative amounts passed to addCoins. Setting the balance to 3000
    // adds nothing to it, and the limit is reached by the very call that spends the 1000th coin.
    game()->addCoins(-999, false);
    EXPECT_EQ(book()->getProgress("spend_1000_coins"), 999);
    game()->addCoins(-1, false);
    EXPECT_EQ(book()->getPendingIds().back(), "spend_1000_coins");

    // The platform's report announces at once on the running screen.
    events.clear();
    // An id from the platform takes the same way as the book's own unlocks, then raises the popup
    // event. The events were cleared before it, so the count of 1 belongs to this report.
    handleAchievementUnlocked("like_fb");
    EXPECT_EQ(book()->getPendingIds().back(), "like_fb");
    EXPECT_EQ(countEvents(SHOW_UNLOCKED_ACHIEVEMENT), 1);
    // An id outside the catalogue is ignored, and the last pending id stays as it was.
    handleAchievementUnlocked("made_up");
    EXPECT_EQ(book()->getPendingIds().back(), "like_fb");
}

// Progress lives in memory; opening the scene recomputes it, so a first launch (no start-up
// checks) still shows the true counts.
TEST_F(AchievementsTest, RefreshCountsWithoutUnlocking) {
    setInt("category_popculture_level", 10);
    setInt("category_music_level", 3);
    setInt("spent-coins", 1200);
    setInt("app_opened_consecutive_days", 4);
    setInt("total_solved_levels_without_hints", 2);
    // The counts are worked out from the stored values, for example 10 + 3 = 13 levels. 13 levels,
    // 1200 coins and 2 solves without hints all pass a limit, yet the pending list must stay
    // empty: opening the scene only shows progress.
    book()->refreshProgress();
    EXPECT_EQ(book()->getProgress("solve_20_levels"), 13);
    EXPECT_EQ(book()->getProgress("spend_2500_coins"), 1200);
    EXPECT_EQ(book()->getProgress("play_7_consecutive_days"), 4);
    EXPECT_EQ(book()->getProgress("solve_5_levels_without_hints"), 2);
    EXPECT_TRUE(book()->getPendingIds().empty());
}

// On the desktop the Claim buttons open our configured pages; a page that opened counts as the
// action done, reported back on the main thread like the phone's social SDK does.
TEST_F(AchievementsTest, DesktopClaimOpensTheConfiguredPageAndReports) {
    DesktopPlatform desktop;
    // The platform is set as a plain pointer to a local object, so it must be taken back before
    // this test returns.
    setPlatformSide(&desktop);
    GameConfig::getInstance().followPageUrl = "https://tavora.example/follow";
    // An address that is not a web page is not opened, so the like is neither recorded nor
    // reported as done.
    GameConfig::getInstance().likePageUrl = "javascript:alert(1)";
    // The record is shared by the whole process and may hold pages from earlier tests.
    eng::OpenUrl::clearRecorded();
    PCFollowOnTwitter();
    PCFBLike();
    EXPECT_EQ(eng::OpenUrl::recorded(), (Ids{"https://tavora.example/follow"}));
    EXPECT_TRUE(book()->getPendingIds().empty());  // reported on the next turn of the main queue
    // Runs the waiting report. Until then the action is done but not yet in the book, so code
    // after a claim must not expect the id at once.
    eng::MainQueue::drain();
    EXPECT_EQ(book()->getPendingIds(), (Ids{"follow_twitter"}));
    // The checks above are EXPECTs, which do not leave the test on failure, so this clean-up still
    // runs. Without it later tests would find a pointer to a dead object and the changed page
    // addresses.
    setPlatformSide(nullptr);
    GameConfig::getInstance().resetToDefaults();
}

// ProgressStoreTest.cpp: word progress, question records, hints, percentages, locks, tutorial.
#include <gtest/gtest.h>

#include "content/RemoteCategoryHelper.h"
#include "tests/app/GameTestEnv.h"

// Checks what the puzzle helper keeps in the key-value store and what it derives from it: word
// progress, key states, hints, percentages, category locks and tutorial counters. The tests drive
// the shared helper and then read the raw keys, or write raw keys and then ask the helper, so key
// names and JSON layouts are fixed here as well as the answers. Tests that need a loaded level go
// through at80s; the others work on the store and the catalogue or write their own files.
class ProgressStore : public GameTest {
protected:
    // Stores the file, an order in which level number equals file index, and the current level
    // before init reads them. level indexes sizes and so must be 0 to 9. The other levels have 8
    // words, so data taken from the wrong level shows up as a wrong word count.
    PuzzleHelper* at80s(int level, int words = 12) {
        std::vector<int> sizes(10, 8);
        sizes[level] = words;
        writeLevels("80s", tenLevels(sizes));
        store()->setStringForKey("generated_rand_levels_order_80s", R"({"levels_order":[0,1,2,3,4,5,6,7,8,9]})");
        store()->setIntegerForKey("category_80s_level", level);
        auto* p = PuzzleHelper::getInstance();
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(p->init("80s", true));
        return p;
    }
};

TEST_F(ProgressStore, SaveProgressWritesSortedListsAndFlag) {
    auto* p = at80s(2, 5);
    p->saveProgress(2, {true, false, true, false, false}, {false, false, true, false, false});
    // The record lists word indexes, not one flag per word: words 0 and 2 are solved, and word 2
    // also used a hint.
    EXPECT_EQ(store()->getStringForKey("category_80s_level_2_progress_saved_data"),
              R"({"solved_words":[0,2],"hint_used_words":[2]})");
    EXPECT_TRUE(p->isProgressSaved(2));
    EXPECT_FALSE(store()->hasPendingWrites());
    EXPECT_EQ(p->getWordSolveStatus("80s", 2), (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(p->getHintUsedWordsStatus(2), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(p->getWordSolveCount("80s", 2), 2);
    p->setProgressSaved(2, false);
    EXPECT_FALSE(store()->hasKey("category_80s_level_2_progress_saved"));
    EXPECT_FALSE(store()->hasKey("category_80s_level_2_progress_saved_data"));
}

TEST_F(ProgressStore, StoredListsOutOfRangeOrDamagedAreIgnored) {
    auto* p = at80s(0, 3);
    // Indexes 0 to 2 exist in a level of 3 words, so 2 is kept while 3, 99 and -1 are dropped.
    store()->setStringForKey("category_80s_level_0_progress_saved_data", R"({"solved_words":[2,3,99,-1]})");
    EXPECT_EQ(p->getWordSolveStatus("80s", 0), (std::vector<bool>{false, false, true}));
    store()->setStringForKey("category_80s_level_0_progress_saved_data", "{broken");
    EXPECT_EQ(p->getWordSolveStatus("80s", 0), (std::vector<bool>(3, false)));
    EXPECT_EQ(p->getWordSolveCount("80s", 0), 0);
}

TEST_F(ProgressStore, ProgressPercentage) {
    // Each finished level adds 10 and the current one its solved share of 10: 3 * 10 + 6 * 10 / 12
    // = 35. With 0 words the share is left out, so nothing is divided by 0.
    EXPECT_EQ(PuzzleHelper::progressPercentage(3, 6, 12), 35);
    EXPECT_EQ(PuzzleHelper::progressPercentage(3, 1, 0), 30);
    auto* p = at80s(3, 12);
    std::vector<bool> solved(12, false);
    for (int i = 0; i < 6; ++i) solved[i * 2] = true;
    p->saveProgress(3, solved, std::vector<bool>(12, false));
    EXPECT_EQ(p->getCategoryProgressPercentage("80s"), 35);
    p->setProgressSaved(3, false);
    EXPECT_EQ(p->getCategoryProgressPercentage("80s"), 30);
    store()->setIntegerForKey("category_80s_level", 10);
    EXPECT_EQ(p->getCategoryProgressPercentage("80s"), 100);
}

TEST_F(ProgressStore, ProgressPercentageUsesThePlayOrder) {
    // Level number 3 plays level file 6, which has 4 words: 2 solved add 5.
    std::vector<int> sizes(10, 8);
    sizes[6] = 4;
    writeLevels("80s", tenLevels(sizes));
    store()->setStringForKey("generated_rand_levels_order_80s", R"({"levels_order":[0,1,2,6,3,4,5,7,8,9]})");
    store()->setIntegerForKey("category_80s_level", 3);
    store()->setBoolForKey("category_80s_level_3_progress_saved", true);
    store()->setStringForKey("category_80s_level_3_progress_saved_data", R"({"solved_words":[0,1],"hint_used_words":[]})");
    // No init has run, so the word count has to come from the level file by way of the stored
    // order. Taking file 3 with its 8 words would add at most 3 for 2 solved words and miss 35.
    EXPECT_EQ(PuzzleHelper::getInstance()->getCategoryProgressPercentage("80s"), 35);
}

TEST_F(ProgressStore, RemoteCategoryNotDownloadedUsesCloudRecord) {
    std::string dl = RemoteCategoryHelper::getInstance()->getWritePath();
    writeRaw(dl + "category-metadata.json", R"({"categories":[{"id":"space","title":"Space","description":""}]})");
    auto* p = PuzzleHelper::getInstance();
    p->loadRemoteCategoriesJSON();
    store()->setIntegerForKey("category_space_level", 2);
    struct Case {
        const char* record;
        int percent;
    } cases[] = {
        {R"({"saved_category_info":{"ld":{"a":[1,2],"d":[3],"tw":6}}})", 25},
        {R"({"saved_category_info":{"ld":{"a":[1,2],"d":[3],"tw":0}}})", 20},
        {R"({"saved_category_info":{"ld":{"a":[1,2],"d":[3]}}})", 20},
        {"", 20},
        {"{bad", 20},
    };
    // Level 2 gives 20. The entries of a and d count together, 3 against a tw of 6, and add 5.
    // Without a positive tw, or without a readable record, the answer stays at 20.
    for (auto& c : cases) {
        store()->setStringForKey("remote_category_space_save_data", c.record);
        EXPECT_EQ(p->getCategoryProgressPercentage("space"), c.percent) << c.record;
    }
}

TEST_F(ProgressStore, KeysStateRoundTripAndDamagedRecordIsDiscarded) {
    auto* p = at80s(1);
    std::vector<int> states(16, 0), positions(16);
    states[3] = 2;
    for (int i = 0; i < 16; ++i) positions[i] = 15 - i;
    p->saveKeysState(4, "ABCDEFGHIJKLMNOP", states, positions);
    EXPECT_TRUE(p->iskeysStateSaved(4));
    EXPECT_EQ(p->getSavedKeyString(4), "ABCDEFGHIJKLMNOP");
    // The result is one list of 32, states first and then positions, so entry 3 is 2 and entry 16
    // is 15.
    std::vector<int> all = states;
    all.insert(all.end(), positions.begin(), positions.end());
    EXPECT_EQ(p->getSavedKeysState(4), all);
    // Gives the word a used hint, so that the [] at the end proves the discard removed it.
    p->saveUsedHint(4, 1);
    store()->setStringForKey("saved_keys_state_80s_1_4", "{not json");
    // This read meets the damaged states and has to drop the word's whole set of records,
    // including the letters that were still intact; the checks below depend on it.
    EXPECT_TRUE(p->getSavedKeysState(4).empty());
    EXPECT_FALSE(p->iskeysStateSaved(4));
    EXPECT_FALSE(store()->hasKey("saved_keys_string_80s_1_4"));
    EXPECT_FALSE(store()->hasKey("saved_keys_state_80s_1_4"));
    EXPECT_EQ(p->getUsedHints(4), "[]");
}

TEST_F(ProgressStore, SaveUsedHint) {
    auto* p = at80s(1);
    EXPECT_EQ(p->getUsedHints(2), "[]");
    p->saveUsedHint(2, 2);
    EXPECT_EQ(store()->getStringForKey("saved_used_hints_information_80s_1_2"), "[2]");
    p->saveUsedHint(2, 3);
    EXPECT_EQ(p->getUsedHints(2), "[2,3]");
    EXPECT_FALSE(store()->hasPendingWrites());
    // A record that does not parse is left alone.
    store()->setStringForKey("saved_used_hints_information_80s_1_5", "[1,");
    p->saveUsedHint(5, 3);
    EXPECT_EQ(p->getUsedHints(5), "[1,");
}

TEST_F(ProgressStore, AdExposedLetterAndHintTracking) {
    auto* p = at80s(1);
    EXPECT_FALSE(p->isAdUsedToExposeLetter(0));
    p->setAdUsedToExposeLetter(0);
    EXPECT_TRUE(store()->getBoolForKey("ad_used_to_expose_letter_80s_1_0"));
    EXPECT_FALSE(p->isHintUsedTrackingEnabled(1));
    p->enableHintUsedTracking(1);
    EXPECT_TRUE(store()->getBoolForKey("enable_hint_used_tracking_80s_1"));
}

TEST_F(ProgressStore, VideoUnlockedLevel) {
    auto* p = PuzzleHelper::getInstance();
    // -1 stands for no level, since 0 is the first level.
    EXPECT_EQ(p->getUnlockedLevelByAd("food"), -1);
    p->setUnlockedLevelByAd("food", 3);
    EXPECT_EQ(store()->getIntegerForKey("video_ad_unlocked_level_food"), 3);
    EXPECT_TRUE(p->canUnlockLevelWithAd("80s"));
    EXPECT_TRUE(p->canUnlockLevelWithAd("food"));
    EXPECT_FALSE(p->canUnlockLevelWithAd("movies"));
}

// The answer for this category comes from the login alone: setCategoryUnlocked before it writes no
// key, and setCategoryLocked after it changes nothing.
TEST_F(ProgressStore, SocialFollowsTheLoginWhateverItsLockKey) {
    auto* p = PuzzleHelper::getInstance();
    EXPECT_TRUE(p->isCategoryLocked("social"));
    EXPECT_FALSE(p->isCategoryUnlockedForever("social"));
    p->setCategoryUnlocked("social");
    EXPECT_TRUE(p->isCategoryLocked("social"));
    EXPECT_FALSE(store()->hasKey("is_category_locked_social"));
    MpbGame::getInstance()->setFBLoginSuccess();
    p->setCategoryLocked("social");
    EXPECT_FALSE(p->isCategoryLocked("social"));
    EXPECT_TRUE(p->isCategoryUnlockedForever("social"));
}

TEST_F(ProgressStore, LockedCategoriesAndCounts) {
    auto* p = PuzzleHelper::getInstance();
    // With the tutorial finished, categories set for it no longer report as unlocked, so the real
    // locks show through below.
    store()->setBoolForKey("tutorial-hint-shown", true);
    EXPECT_TRUE(p->isCategoryLocked("80s"));
    EXPECT_FALSE(p->isCategoryLocked("movies"));
    EXPECT_TRUE(p->isCategoryUnlockedForever("movies"));
    EXPECT_FALSE(p->isCategoryUnlockedForever("80s"));
    EXPECT_FALSE(p->isCategoryLocked("not-in-catalogue"));
    // movies is open from the start and is not counted; 80s counts once it has been unlocked.
    EXPECT_EQ(p->getUnlockedcatgoriesCount(), 0);
    p->setCategoryUnlocked("80s");
    EXPECT_FALSE(p->isCategoryLocked("80s"));
    EXPECT_TRUE(p->isCategoryUnlockedForever("80s"));
    EXPECT_EQ(p->getUnlockedcatgoriesCount(), 1);
    p->setCategoryLocked("80s");
    EXPECT_TRUE(p->isCategoryLocked("80s"));
    // A category is complete at 10, one past the last level index; food at 9 is still on its last
    // level.
    store()->setIntegerForKey("category_movies_level", 10);
    store()->setIntegerForKey("category_food_level", 9);
    EXPECT_EQ(p->getCompletedCatgoriesCount(), 1);
}

TEST_F(ProgressStore, TutorialCategoriesReportUnlockedWhileTheTutorialRuns) {
    auto* p = PuzzleHelper::getInstance();
    p->setCategoriesForTutorial({"popculture", "80s"});
    // The stored lock stays true throughout, so the answers below change only with the tutorial
    // flags.
    store()->setBoolForKey("is_category_locked_80s", true);
    EXPECT_TRUE(p->isCategoryForTutorial("80s"));
    EXPECT_FALSE(p->isCategoryLocked("80s"));
    store()->setBoolForKey("tutorial-hint-shown-across", true);
    EXPECT_FALSE(p->isCategoryLocked("80s"));
    store()->setBoolForKey("tutorial-hint-shown-down", true);  // both halves finish it
    EXPECT_TRUE(p->isTutorialHintShown());
    EXPECT_FALSE(p->isCategoryForTutorial("80s"));
    EXPECT_TRUE(p->isCategoryLocked("80s"));
}

TEST_F(ProgressStore, FinishingTheTutorialReportsOnceAndShowsTheBanner) {
    auto* p = PuzzleHelper::getInstance();
    p->setCategoryUnlocked("80s");  // unlocking finishes the tutorial hints
    EXPECT_TRUE(store()->getBoolForKey("tutorial-hint-shown"));
    EXPECT_EQ(platform().lastArgs("trackEvent"), (std::vector<std::string>{"How To Play Completion", ""}));
    EXPECT_EQ(platform().count("showBannerAd"), 1);
    // A repeated finish must not send the event or show the banner again, so both counts stay at
    // 1.
    p->setTutorialHintShown();
    EXPECT_EQ(platform().count("trackEvent"), 1);
    EXPECT_EQ(platform().count("showBannerAd"), 1);
}

TEST_F(ProgressStore, TutorialStepsAndWords) {
    auto* p = PuzzleHelper::getInstance();
    struct Case {
        const char* cat;
        int across, down;
    } cases[] = {{"popculture", 5, 9}, {"movies", 11, 6}, {"music", 7, 8},
                 {"animals", 7, 11},   {"celebrities", 10, 8}, {"80s", -1, -1}};
    // The lookup goes by the current category's name: music, animals and celebrities are not in
    // the test catalogue and still have tutorial words, while 80s has none and gives -1.
    for (auto& c : cases) {
        p->setCategory(c.cat);
        EXPECT_EQ(p->getTutorialHintWordNum(WORD_ORIENTATION_ACROSS), c.across) << c.cat;
        EXPECT_EQ(p->getTutorialHintWordNum(WORD_ORIENTATION_DOWN), c.down) << c.cat;
    }
    p->setCategory("music");
    p->incrCurrTutorialHint();
    p->incrCurrTutorialHint();
    // The key ends in the category, so each category keeps its own step counter.
    EXPECT_EQ(store()->getIntegerForKey("tutorial-hint-show-next-music"), 2);
    EXPECT_EQ(p->incrTotalQuestionComplete(), 1);
    EXPECT_EQ(p->incrTotalQuestionComplete(), 2);
    EXPECT_EQ(p->getTotalQuestionComplete(), 2);
    EXPECT_FALSE(p->isTutorialCategoryUnlocked());
    p->setTutorialCategoryUnlocked();
    EXPECT_TRUE(p->isTutorialCategoryUnlocked());
}

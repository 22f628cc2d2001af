// DailyQuizSceneTest.cpp: the calendar scene on the built art: month pages, the band's action,
// unlocking, the first-time hints and the download flow, driven by taps.
#include <filesystem>

#include "daily/DailyQuizScene.h"
#include "engine/ui/Button.h"
#include "play/GridScene.h"
#include "tests/daily/DailyFixture.h"

namespace fs = std::filesystem;

// Opens the calendar as a returning player sees it, with the tutorial and hints already done, so
// that taps reach the day cells. The helpers find nodes by name or tag and tap their world
// positions.
class CalendarTest : public DailyTest {
protected:
    void SetUp() override {
        DailyTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so this check keeps the
        // rest from running on a half-built fixture.
        if (HasFatalFailure()) return;
        pastTutorial();
        // Without this flag the first-time hints would dim the calendar and swallow the taps of
        // the other tests.
        helper()->setTutorialsShown();
    }
    // Passing -1 for year and month opens the current month with today selected. The result is
    // null if the scene can't be created.
    DailyQuizScene* open(int year, int month) {
        auto* d = eng::Director::getInstance();
        auto scene = DailyQuizScene::createScene(year, month);
        if (!scene) return nullptr;
        // The first call in a test may find no running scene; later calls, as in the loops below,
        // replace the one on screen. Pointers from an earlier call should not be used after that.
        if (d->getRunningScene()) d->replaceScene(scene.get()); else d->runWithScene(scene.get());
        step(0.1f);
        return layer<DailyQuizScene>();
    }
    static int fillers(DailyQuizScene* c) {
        int n = 0;
        // rfind with position 0 tests for a prefix. Fillers begin with "day--", while a real cell
        // such as "day-26" has a single dash and is not counted.
        for (eng::Node* x : c->getCalendarLayer()->getChildren()) n += x->getName().rfind("day--", 0) == 0;
        return n;
    }
    static std::string text(DailyQuizScene* c, const char* name) {
        auto* l = dynamic_cast<eng::Label*>(c->getBand()->getChildByName(name));
        // A missing label and a node of another type both read as an empty string, so a wrong name
        // fails the comparison instead of crashing the test.
        return l ? l->getString() : "";
    }
    // The tag of a cell is its day of the month. Null means that the day is not among the tappable
    // cells.
    static eng::Node* cell(DailyQuizScene* c, int day) {
        for (eng::Node* n : c->getDayCells())
            if (n->getTag() == day) return n;
        return nullptr;
    }
    void tapDay(DailyQuizScene* c, int day) {
        eng::Node* n = cell(c, day);
        // ASSERT returns from this helper alone; the calling test carries on and its later checks
        // run as well.
        ASSERT_NE(n, nullptr) << day;
        tap(world(n));
    }
    void tapAction(DailyQuizScene* c) {
        // The button is fetched anew for each tap because it depends on the selected day, and a
        // completed day has none.
        eng::Button* b = c->getActionButton();
        ASSERT_NE(b, nullptr);
        tap(world(b));
    }
};

TEST_F(CalendarTest, FillerDaysFollowTheMonthsFirstWeekday) {
    // 1 December 2026 is a Tuesday, so two fillers stand in for Sunday and Monday.
    const struct { int year, month, fillers; } cases[] = {{2024, 9, 0}, {2024, 6, 6}, {2026, 12, 2}};
    for (const auto& c : cases) {
        DailyQuizScene* s = open(c.year, c.month);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(fillers(s), c.fillers) << c.year << "-" << c.month;
    }
}

// The expected values rest on the fixture's date, 25 December 2026. Today is playable without
// having been bought, the day before has a price, and the day after has no puzzle yet.
TEST_F(CalendarTest, TodayPlaysYesterdayUnlocksForThePrice) {
    DailyQuizScene* c = open(-1, -1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMonth(), 12);
    EXPECT_EQ(c->getSelectedDay(), 25);
    EXPECT_EQ(c->typeOfDay(25), DailyQuizScene::UNLOCKED);
    EXPECT_EQ(c->typeOfDay(24), DailyQuizScene::LOCKED);
    EXPECT_EQ(c->typeOfDay(26), DailyQuizScene::NO_PUZZLE);
    EXPECT_EQ(c->getActionButton()->getTitleText(), "Play Now");
    EXPECT_EQ(text(c, "date"), "December 25, 2026");
    tapDay(c, 24);
    EXPECT_EQ(c->getSelectedDay(), 24);
    EXPECT_EQ(c->getActionButton()->getTitleText(), "Unlock");
    EXPECT_EQ(text(c, "cost"), "25");
    // Future days take no taps.
    tap(world(c->getCalendarLayer()->getChildByName("day-26")));
    EXPECT_EQ(c->getSelectedDay(), 24);
}

TEST_F(CalendarTest, UnlockingTakesExactlyThePrice) {
    const struct { int coins; bool unlocks; } cases[] = {{24, false}, {25, true}};
    for (const auto& k : cases) {
        // Clearing the status makes each row start from a locked day, whatever the row before it
        // did.
        store()->deleteValueForKey("daily_quiz_status_20261224");
        // addCoins takes a difference, which may be negative, so this sets the balance exactly:
        // after the first row leaves 24 coins, the second adds 1.
        game()->addCoins(k.coins - game()->getCoins(), false);
        DailyQuizScene* c = open(2026, 12);
        // The month opens with today, the 25th, selected, so the 24th has to be tapped before its
        // Unlock button appears.
        tapDay(c, 24);
        tapAction(c);
        EXPECT_EQ(c->typeOfDay(24), k.unlocks ? DailyQuizScene::UNLOCKED : DailyQuizScene::LOCKED) << k.coins;
        // A balance equal to the price is enough and ends at 0; one coin short changes nothing.
        EXPECT_EQ(game()->getCoins(), k.unlocks ? 0 : k.coins);
        // Status 1 marks an unlocked day. A day that was not bought has no entry and reads as 0.
        EXPECT_EQ(store()->getIntegerForKey("daily_quiz_status_20261224"), k.unlocks ? 1 : 0);
        if (k.unlocks) {
            // The selection must stay on the day just bought, so that the next tap plays it and
            // not today's puzzle.
            EXPECT_EQ(c->getSelectedDay(), 24);
            EXPECT_EQ(c->getActionButton()->getTitleText(), "Play Now");
        }
    }
}

TEST_F(CalendarTest, MonthArrowsWrapTheYearAndDayArrowsStayInTheMonth) {
    DailyQuizScene* c = open(2026, 1);
    // True picks the backward arrow and false the forward one. From January 2026 one tap back
    // reaches December 2025, and two taps forward reach February 2026.
    tap(world(c->getMonthArrow(true)));
    EXPECT_EQ(c->getMonth(), 12);
    EXPECT_EQ(c->getYear(), 2025);
    tap(world(c->getMonthArrow(false)));
    tap(world(c->getMonthArrow(false)));
    EXPECT_EQ(c->getMonth(), 2);
    EXPECT_EQ(c->getYear(), 2026);
    // In a past month with nothing completed the last day is selected, here the 28th.
    EXPECT_EQ(c->getSelectedDay(), 28);
    tap(world(c->getDayArrow(false)));  // the last day: the next arrow is grey
    EXPECT_EQ(c->getSelectedDay(), 28);
    tap(world(c->getDayArrow(true)));
    EXPECT_EQ(c->getSelectedDay(), 27);
    // A future month has no puzzles and nothing selected.
    c->loadCalender(3, 2027, true);
    EXPECT_TRUE(c->getDayCells().empty());
    // Day 0 stands for no selection, since real days start at 1.
    EXPECT_EQ(c->getSelectedDay(), 0);
    EXPECT_NE(c->getCalendarLayer()->getChildByName("no-puzzles"), nullptr);
}

TEST_F(CalendarTest, OnlyCompletedDaysSelectTheLastOne) {
    // The metadata lists year, month name and then day, label and icon. July 2016 has two entries,
    // so it gets two cells and not 31.
    writeMetadata(R"({"year":{"2016":{"July":[[4,"Fourth","a.png"],[9,"Ninth","b.png"]]}}})");
    helper()->loadMetaDataJSON();
    // Status 2 means completed. The key ends in the date as year, month and day, with zeros filled
    // in.
    for (const char* k : {"daily_quiz_status_20160704", "daily_quiz_status_20160709"}) store()->setIntegerForKey(k, 2);
    store()->flush();
    DailyQuizScene* c = open(2016, 7);
    ASSERT_EQ(c->getDayCells().size(), 2u);
    // With no open day left to offer, the choice falls on the last completed one.
    EXPECT_EQ(c->getSelectedDay(), 9);
    EXPECT_EQ(text(c, "completed"), "Completed!");
    EXPECT_EQ(text(c, "day-label"), "Ninth");
    EXPECT_EQ(c->getActionButton(), nullptr);
}

TEST_F(CalendarTest, FirstTimeHintsJumpBackWhenTheFirstDayIsUnlocked) {
    // This undoes what SetUp stored, so the hints appear for this test.
    store()->setBoolForKey("tutorials_shown_daily_quizzes", false);
    // With 1 December already unlocked, the second hint has to move to the month before, where it
    // frames the last day.
    store()->setIntegerForKey("daily_quiz_status_20261201", 1);
    store()->flush();
    DailyQuizScene* c = open(2026, 12);
    // The flag is stored as soon as the hints open, not when the player finishes them.
    EXPECT_TRUE(helper()->isTutorialsShown());
    ASSERT_NE(c->getChildByTag(DailyQuizScene::kTagHintFrame), nullptr);
    // The dimmed calendar takes no taps.
    tapDay(c, 3);
    EXPECT_EQ(c->getSelectedDay(), 25);
    auto* got = c->getChildByTag(DailyQuizScene::kTagShadeBottom)->getChildByTag(DailyQuizScene::kTagHintButton);
    ASSERT_NE(got, nullptr);
    tap(world(got));
    step(0.1f);
    EXPECT_EQ(c->getHintStep(), 1);
    EXPECT_EQ(c->getMonth(), 11);
    ASSERT_NE(c->getChildByTag(DailyQuizScene::kTagHintClip), nullptr);
    const eng::Vec2 frame = c->getChildByTag(DailyQuizScene::kTagHintFrame)->getPosition();
    // A cell's position is relative to the calendar layer, so it is converted to world space
    // before it is compared with the frame.
    const eng::Vec2 last = c->getCalendarLayer()->convertToWorldSpace(c->getDayCells().back()->getPosition());
    EXPECT_EQ(frame, last);
    EXPECT_EQ(c->getDayCells().back()->getTag(), 30);
}

TEST_F(CalendarTest, PlayNowDownloadsThenOpensTheGrid) {
    DailyQuizScene* c = open(-1, -1);
    tapAction(c);
    // Input goes off at the first tap, which keeps a second tap from starting another download.
    EXPECT_FALSE(c->inputEnabled);
    EXPECT_EQ(c->getProgressText()->getString(), "Downloading[0%]...");
    // The archive name has no year, "1225", while the status key below carries the full date.
    EXPECT_EQ(platform().lastArgs("downloadFileFromAWS").at(0), "daily-quiz/quizzes/1225.zip");
    // Starting to play stores today as unlocked at once, before the archive has arrived.
    EXPECT_EQ(store()->getIntegerForKey("daily_quiz_status_20261225"), 1);
    // The back key and other archives' reports do nothing meanwhile.
    back();
    EXPECT_EQ(running()->getTag(), DailyQuizScene::kSceneTag);
    helper()->handleDownloadProgress("daily-quiz/quizzes/1224.zip", 60);
    EXPECT_EQ(c->getProgressText()->getString(), "Downloading[0%]...");
    helper()->handleDownloadProgress("daily-quiz/quizzes/1225.zip", 40);
    EXPECT_EQ(c->getProgressText()->getString(), "Downloading[40%]...");
    writeDayArchive("1225");
    // The report of 100 is what installs and opens the archive, so the file has to be on disk
    // before this call.
    helper()->handleDownloadProgress("daily-quiz/quizzes/1225.zip", 100);
    step(0.1f);
    EXPECT_EQ(running()->getTag(), GridScene::kSceneTag);
    // The category name uses the full date, so the same day in two years stays apart although the
    // archives share a name.
    EXPECT_EQ(PuzzleHelper::getInstance()->getCategory(), "dailyquiz20261225");
}

TEST_F(CalendarTest, AFailedDownloadGivesInputBackWithAMessage) {
    // Recorded messages outlive a single test; clearing them makes the count of one below refer to
    // this failure.
    eng::MessageBox::clearRecorded();
    DailyQuizScene* c = open(-1, -1);
    tapAction(c);
    // A value of -1 reports a failed download.
    helper()->handleDownloadProgress("daily-quiz/quizzes/1225.zip", -1);
    EXPECT_TRUE(c->inputEnabled);
    EXPECT_EQ(c->getProgressText()->getString(), "");
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(running()->getTag(), DailyQuizScene::kSceneTag);
    // Trying again starts a new download.
    platform().clear();
    tapAction(c);
    // The record was cleared just before, so the one call counted here is the retry.
    EXPECT_EQ(platform().count("downloadFileFromAWS"), 1);
}

TEST_F(CalendarTest, LeavingDuringADownloadIgnoresItsLateReport) {
    DailyQuizScene* c = open(-1, -1);
    tapAction(c);
    // The back key is ignored while input is off, but the close button still works, so the player
    // can leave during a download.
    back();
    EXPECT_EQ(running()->getTag(), DailyQuizScene::kSceneTag);
    tap(world(c->getCloseButton()));
    step(0.5f);
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    // The scene has to remove its observer when it goes, or the late report would call into a
    // scene that no longer exists.
    EXPECT_FALSE(helper()->hasProgressObserver());
    writeDayArchive("1225");
    helper()->handleDownloadProgress("daily-quiz/quizzes/1225.zip", 100);
    step(0.1f);
    // The finished download must not pull the player out of the lobby into the puzzle.
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    // The archive was still installed: the next tap on Play Now opens the day at once.
    EXPECT_TRUE(helper()->isQuizDownloaded(25, 12, 2026));
}

TEST_F(CalendarTest, CloseLeavesOnceForTheLobby) {
    DailyQuizScene* c = open(-1, -1);
    tap(world(c->getCloseButton()));
    // The second tap comes before the scene change has had time to finish and must not start
    // another one.
    tap(world(c->getCloseButton()));
    step(0.5f);
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    EXPECT_EQ(game()->getPrevScene(), DailyQuizScene::kSceneTag);
}

// DailyQuizHelperTest.cpp: the daily quiz service on real files and settings: status keys,
// month lists from the metadata, freshness, icons, the time answers and day-archive installs.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Scheduler.h"
#include "tests/daily/DailyFixture.h"

namespace fs = std::filesystem;

// Asking for a status stores nothing: today is free because of the date alone. That is what lets
// the 25th fall back to LOCKED once the quiz clock reaches the 26th; a stored status would have
// outlived the day.
TEST_F(DailyTest, TodayIsFreeYesterdayIsLocked) {
    EXPECT_EQ(helper()->getQuizStatus(25, 12, 2026), DailyQuizHelper::UNLOCKED);
    EXPECT_EQ(helper()->getQuizStatus(24, 12, 2026), DailyQuizHelper::LOCKED);
    EXPECT_FALSE(store()->hasKey("daily_quiz_status_20261225"));
    // 20:00 UTC is midnight on the quiz clock: the 26th becomes today.
    eng::Clock::getInstance().setWallTime(kNoon + 8 * 3600);
    EXPECT_EQ(helper()->getQuizStatus(26, 12, 2026), DailyQuizHelper::UNLOCKED);
    EXPECT_EQ(helper()->getQuizStatus(25, 12, 2026), DailyQuizHelper::LOCKED);
}

// The 24th is yesterday and has no stored status, so it counts as LOCKED and the first call is a
// real change from locked to unlocked. The discarding hangs on that change, not on the value being
// set.
TEST_F(DailyTest, UnlockingALockedDayDiscardsItsSavedProgress) {
    const std::string cat = "dailyquiz20261224";
    // One sample of each kind of saved key, with differing last numbers (0, 19 and 7), so that
    // clearing just the first key of a family would be noticed.
    const std::vector<std::string> keys = {"category_" + cat + "_level_0_progress_saved",
                                           "category_" + cat + "_level_0_progress_saved_data",
                                           "keys_state_" + cat + "_0_0", "saved_keys_string_" + cat + "_0_19",
                                           "saved_keys_state_" + cat + "_0_7"};
    for (const auto& k : keys) store()->setStringForKey(k, "x");
    store()->flush();
    helper()->setQuizStatus(24, 12, 2026, DailyQuizHelper::UNLOCKED);
    for (const auto& k : keys) EXPECT_FALSE(store()->hasKey(k)) << k;
    EXPECT_EQ(store()->getIntegerForKey("daily_quiz_status_20261224"), 1);
    // Already unlocked: saving the status again keeps the progress.
    store()->setStringForKey(keys[0], "x");
    // The stored status is now 1, so this call changes nothing and a player's progress must
    // survive it.
    helper()->setQuizStatus(24, 12, 2026, DailyQuizHelper::UNLOCKED);
    EXPECT_TRUE(store()->hasKey(keys[0]));
}

TEST_F(DailyTest, CompletionCountsRemovesTheFolderUsedAndSendsEvents) {
    // A day's folder can have a short name, month and day, or the full date. Today's quiz uses
    // "1225" here and the 2019 one "20190114". The same two dates also separate the event for
    // today's puzzle from the one for a past puzzle.
    const struct { std::string id, folder, event; } cases[] = {
        {"20261225", "1225", "Todays Daily Puzzle Finished"},
        {"20190114", "20190114", "Past Daily Puzzle Finished"},
    };
    int n = 0;
    for (const auto& c : cases) {
        fs::create_directories(dq() + c.folder);
        // Forgets the calls of the previous row, so the events read below come from this
        // completion.
        platform().clear();
        helper()->setQuizCompleted(c.id);
        EXPECT_FALSE(fs::exists(dq() + c.folder)) << c.folder;
        EXPECT_EQ(store()->getIntegerForKey("daily_quiz_status_" + c.id), 2);
        EXPECT_EQ(helper()->getTotalDailyQuizzesCompleted(), ++n);
        EXPECT_EQ(platform().lastArgs("trackEvent").at(0), c.event);
        EXPECT_EQ(platform().lastArgs("trackFirebaseEvent").at(0), "daily_puzzle_completed");
    }
    // An id that is not a date must leave the total as it was.
    helper()->setQuizCompleted("../etc");
    EXPECT_EQ(helper()->getTotalDailyQuizzesCompleted(), n);
}

TEST_F(DailyTest, MonthListsFollowTheMetadata) {
    // An entry is a day, a name and an icon. "Current Year" serves the years without a section of
    // their own, here 2023, 2024 and 2026, while "2016" has its own. Two of the December entries
    // are deliberately bad: a day that is not a number, and day 40.
    writeMetadata(R"({"smiley-pack-version":0,"year":{
        "Current Year":{"February":[[28,"Last one","a.png"],[29,"Leap day","leap.png"]],
                        "December":[[25,"Christmas","tree.png"],["x","bad","b.png"],[40,"bad","c.png"]]},
        "2016":{"July":[[4,"Old day","old.png"]],"August":[[1,"First","f.png"]]}}})");
    helper()->loadMetaDataJSON();
    ASSERT_TRUE(helper()->isMetadataLoaded());
    // February 2023 never lists day 29; February 2024 does.
    helper()->loadQuizAvailDaysInMonth(2, 2023);
    // All 28 days are listed although the metadata names just two for February; the others are
    // filled in from the calendar.
    EXPECT_EQ(helper()->getPuzzleAvailableDays().size(), 28u);
    EXPECT_EQ(helper()->getDayName(28), "Last one");
    helper()->loadQuizAvailDaysInMonth(2, 2024);
    EXPECT_EQ(helper()->getPuzzleAvailableDays().size(), 29u);
    EXPECT_EQ(helper()->getDayName(29), "Leap day");
    // Before August 2016 only the days the metadata names.
    helper()->loadQuizAvailDaysInMonth(7, 2016);
    EXPECT_EQ(helper()->getPuzzleAvailableDays(), std::vector<int>{4});
    helper()->loadQuizAvailDaysInMonth(5, 2016);
    EXPECT_TRUE(helper()->getPuzzleAvailableDays().empty());
    // Mistyped entries are skipped; a pre-filled day keeps its weekday name.
    helper()->loadQuizAvailDaysInMonth(12, 2026);
    // The list covers the whole month, even though today is the 25th. Whether a listed day can be
    // played yet is a separate question, asked below.
    EXPECT_EQ(helper()->getPuzzleAvailableDays().size(), 31u);
    EXPECT_EQ(helper()->getDayName(25), "Christmas");
    EXPECT_EQ(helper()->getDayName(24), "Thursday");
    // Future days and months are not available.
    EXPECT_TRUE(helper()->isQuizAvailable(25, 12, 2026));
    EXPECT_FALSE(helper()->isQuizAvailable(26, 12, 2026));
    // The 26th is tomorrow: the server may already hold it, but the player may not open it.
    EXPECT_TRUE(helper()->isQuizAvailableOnServer(26, 12, 2026));
    EXPECT_FALSE(helper()->isQuizzesAvailableInMonth(1, 2027));
}

TEST_F(DailyTest, MetadataFreshnessCorruptionAndTheIconPack) {
    const std::string doc = R"({"smiley-pack-version":3,"year":{}})";
    // The limit is 50400 seconds, or 14 hours, and reaching it already counts as stale. An age of
    // -5 puts the time stamp in the future, as after a clock was set back, and such a document is
    // not reused either.
    const struct { double age; bool reused; } cases[] = {{50399, true}, {50400, false}, {-5, false}};
    for (const auto& c : cases) {
        // Drops what the previous row loaded; otherwise a stale row could still appear to have its
        // metadata.
        helper()->reset();
        helper()->setWritePath(dq());
        platform().clear();
        writeMetadata(doc, c.age);
        helper()->loadMetaDataJSON();
        EXPECT_EQ(helper()->isMetadataLoaded(), c.reused) << c.age;
        const auto args = platform().lastArgs("downloadFile");
        // Stops here if nothing was asked for, since at(2) below would throw on an empty list.
        ASSERT_FALSE(args.empty()) << c.age;
        // Fresh: the newer icon pack is asked for; stale: the document itself.
        EXPECT_EQ(args.at(2), c.reused ? "smileypack_webp.zip" : "metadata.json") << c.age;
    }
    helper()->reset();
    helper()->setWritePath(dq());
    // Written with the default age of 10 seconds, so it is fresh and is refused for its content
    // alone. The file must also be gone afterwards, or the next load would meet the same broken
    // document.
    writeMetadata("{not json");
    helper()->loadMetaDataJSON();
    EXPECT_FALSE(helper()->isMetadataLoaded());
    EXPECT_FALSE(fs::exists(dq() + "metadata.json"));
}

TEST_F(DailyTest, IconPackInstallsAndAFailedOneKeepsTheOldIcons) {
    writeMetadata(R"({"smiley-pack-version":2,"year":{"Current Year":{"December":[[25,"Christmas","tree.png"]]}}})");
    fs::create_directories(dq() + "smileypack_webp");
    { std::ofstream(dq() + "smileypack_webp/old.webp") << "old"; }
    helper()->loadMetaDataJSON();
    // The first entry is fine and the second climbs out of the folder. One such entry refuses the
    // whole pack: the old icon stays, the pack still counts as ready, and the local version stays
    // 0.
    writeZip(dq() + "smileypack_webp.zip", {{"smileypack_webp/", ""}, {"../evil.webp", "x"}});
    helper()->handleDownloadStatus("smileypack_webp.zip", true);
    EXPECT_TRUE(helper()->isSmileyPackReady());
    EXPECT_TRUE(fs::exists(dq() + "smileypack_webp/old.webp"));
    EXPECT_EQ(store()->getIntegerForKey("smiley_pack_local_version"), 0);

    helper()->reset();
    helper()->setWritePath(dq());
    // The metadata on disk is still fresh and its version 2 is still above the local 0, so the
    // pack is due again after the failed attempt.
    helper()->loadMetaDataJSON();
    writeZip(dq() + "smileypack_webp.zip", {{"smileypack_webp/", ""}, {"smileypack_webp/tree.webp", "w"}});
    helper()->handleDownloadStatus("smileypack_webp.zip", true);
    EXPECT_EQ(store()->getIntegerForKey("smiley_pack_local_version"), 2);
    helper()->loadQuizAvailDaysInMonth(12, 2026);
    // The metadata says "tree.png", but the pack holds webp files, so the name is looked up with
    // that extension. A day without an icon, such as the 24th, and a day that does not exist, such
    // as the 40th, get the default picture.
    EXPECT_EQ(helper()->getIconUrl(25), dq() + "smileypack_webp/tree.webp");
    EXPECT_EQ(helper()->getIconUrl(24), "puzzles/daily_default/daily_default.webp");
    EXPECT_EQ(helper()->getIconUrl(40), "puzzles/daily_default/daily_default.webp");
}

TEST_F(DailyTest, TimeAnswers) {
    // The time may come as a string or as a number, but a string must be a number to its very end:
    // "1798200000x" is refused. Rows with status 500 and 302 carry a good body to show that the
    // status is judged too, and status 0 stands for a request that got no answer.
    const struct { long status; const char* body; bool synced; } cases[] = {
        {200, R"({"dateString":"1798200000"})", true},
        {200, R"({"dateString":1798200000})", true},
        {200, R"({"dateString":"abc"})", false},
        {200, R"({"dateString":"1798200000x"})", false},
        {200, R"({"date":"1798200000"})", false},
        {200, "not json", false},
        {500, R"({"dateString":"1798200000"})", false},
        {302, R"({"dateString":"1798200000"})", false},
        {0, "", false},
    };
    for (const auto& c : cases) {
        // Without this, the time set by a good answer would still count in the rows after it.
        helper()->reset();
        helper()->onDataTimeResponse(answer(c.status, c.body));
        EXPECT_EQ(helper()->canShowDailyQuiz(), c.synced) << c.status << " " << c.body;
        // Every failure waits for its back-off; nothing is asked again at once.
        EXPECT_EQ(eng::Director::getInstance()->getScheduler()->isScheduled("timeServerTimeout", helper()), !c.synced);
    }
}

TEST_F(DailyTest, DeviceClockChangesDoNotMoveTheQuizDay) {
    // The server says 19:59 UTC: 23:59 on the quiz clock.
    helper()->onDataTimeResponse(answer(200, R"({"dateString":"1798228740"})"));
    EXPECT_EQ(helper()->getLocalTime().tm_mday, 25);
    // Moves the wall clock alone by a whole day, as when the player changes the device's date. The
    // quiz day stays put because it is the server's time plus the time elapsed since the answer.
    eng::Clock::getInstance().advanceWall(86400);
    EXPECT_EQ(helper()->getLocalTime().tm_mday, 25);
    eng::Clock::getInstance().advance(61);  // a minute of play passes the quiz's midnight
    EXPECT_EQ(helper()->getLocalTime().tm_mday, 26);
    EXPECT_EQ(helper()->getLocalTime().tm_hour, 0);
}

TEST_F(DailyTest, DayArchiveInstalls) {
    // Just the first archive may install. The others lack the puzzle, hold one that does not
    // parse, have a folder for another day, or carry an entry that leads outside. The last one
    // also contains a good puzzle, which must not save it.
    const struct { const char* what; std::vector<std::pair<std::string, std::string>> entries; bool ok; } cases[] = {
        {"good", {{"1224/", ""}, {"1224/quiz.json", kQuiz}, {"1224/images/a.webp", "img"}}, true},
        {"no puzzle", {{"1224/", ""}, {"1224/images/a.webp", "img"}}, false},
        {"puzzle not json", {{"1224/", ""}, {"1224/quiz.json", "[[{"}}, false},
        {"wrong folder", {{"1223/", ""}, {"1223/quiz.json", kQuiz}}, false},
        {"escaping entry", {{"1224/quiz.json", kQuiz}, {"../1224/quiz.json", kQuiz}}, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dq());
        fs::create_directories(dq());
        helper()->reset();
        helper()->setWritePath(dq());
        std::vector<std::pair<std::string, int>> heard;
        // The observer writes into heard, which lives for one pass of the loop. It is therefore
        // removed at the end of the pass, before heard is destroyed.
        helper()->setProgressObserver(this, [&](const std::string& a, int p) { heard.push_back({a, p}); });
        platform().clear();
        helper()->downloadQuiz(24, 12, 2026);
        helper()->downloadQuiz(24, 12, 2026);  // one download per archive
        EXPECT_EQ(platform().count("downloadFileFromAWS"), 1) << c.what;
        EXPECT_EQ(platform().lastArgs("downloadFileFromAWS").at(0), "daily-quiz/quizzes/1224.zip");
        // The platform here just records the request, so the test puts the archive where the
        // download would have left it. This must happen before progress reaches 100, because that
        // report starts the install.
        writeZip(dq() + "1224.zip", c.entries);
        helper()->handleDownloadProgress("daily-quiz/quizzes/1224.zip", 40);
        helper()->handleDownloadProgress("daily-quiz/quizzes/1224.zip", 100);
        // 100 means the bytes have arrived, not that the quiz is ready. A further report follows
        // it: 101 after a successful install, -1 after a failed one.
        const std::vector<std::pair<std::string, int>> want = {{"1224", 40}, {"1224", 100}, {"1224", c.ok ? 101 : -1}};
        EXPECT_EQ(heard, want) << c.what;
        EXPECT_EQ(helper()->isQuizDownloaded(24, 12, 2026), c.ok) << c.what;
        // A failed install leaves no day folder, and in both outcomes the archive and any staging
        // folder are gone. Leftovers could otherwise be taken for a downloaded quiz.
        EXPECT_EQ(fs::exists(dq() + "1224"), c.ok) << c.what;
        EXPECT_FALSE(fs::exists(dq() + "1224.zip")) << c.what;
        EXPECT_FALSE(fs::exists(dq() + "etc")) << c.what;
        for (const auto& e : fs::directory_iterator(dq()))
            EXPECT_EQ(e.path().filename().string().find("staging"), std::string::npos) << c.what;
        // The archive must be released after a failure as well, since a day still marked as
        // downloading would turn down a new request.
        EXPECT_FALSE(helper()->isDownloading("1224")) << c.what;
        helper()->removeProgressObserver(this);
    }
}

// The folder by itself proves nothing; quiz.json inside it is what makes a day count as
// downloaded.
TEST_F(DailyTest, AFolderWithoutItsPuzzleIsNotDownloaded) {
    fs::create_directories(dq() + "1224/images");
    EXPECT_FALSE(helper()->isQuizDownloaded(24, 12, 2026));
    { std::ofstream(dq() + "1224/quiz.json") << kQuiz; }
    EXPECT_TRUE(helper()->isQuizDownloaded(24, 12, 2026));
}

TEST_F(DailyTest, FailedDownloadsAndObserverOwners) {
    // The addresses of a and b serve as the owners' identities, and a also keeps the last progress
    // heard.
    int a = 0, b = 0;
    helper()->setProgressObserver(&a, [&](const std::string&, int p) { a = p; });
    helper()->removeProgressObserver(&b);  // not the owner: nothing changes
    helper()->downloadQuiz(24, 12, 2026);
    // A negative progress reports a failed download. The observer hears it, and the archive is
    // free to be asked for again.
    helper()->handleDownloadProgress("daily-quiz/quizzes/1224.zip", -1);
    EXPECT_EQ(a, -1);
    EXPECT_FALSE(helper()->isDownloading("1224"));
    helper()->removeProgressObserver(&a);
    // With its owner gone the observer is no longer called, so a keeps the -1 from before instead
    // of turning to 50.
    helper()->handleDownloadProgress("daily-quiz/quizzes/1224.zip", 50);
    EXPECT_EQ(a, -1);
    // Names that are not day archives reach nobody.
    helper()->setProgressObserver(&a, [&](const std::string&, int p) { a = p; });
    helper()->handleDownloadProgress("main-puzzle/categories/80s.zip", 30);
    EXPECT_EQ(a, -1);
}

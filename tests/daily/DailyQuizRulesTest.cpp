// DailyQuizRulesTest.cpp: calendar arithmetic, archive names, the time answer check and the
// quiz clock, without a scene.
#include <gtest/gtest.h>

#include "daily/DailyQuizRules.h"

using namespace daily_rules;

// Through January 2019 a name is year, month and day; from 1 February 2019 it is just month and
// day. So 14 January 2019 gives "20190114" and 14 February 2019 gives "0214", a form that carries
// no year.
TEST(DailyRules, ArchiveNamesSwitchToMonthDayInFebruary2019) {
    const struct { int d, m, y; const char* name; } cases[] = {
        {14, 2, 2019, "0214"},     {14, 1, 2019, "20190114"}, {1, 8, 2016, "20160801"},
        {31, 12, 2018, "20181231"}, {29, 2, 2024, "0229"},     {1, 2, 2019, "0201"},
    };
    for (auto& c : cases) EXPECT_EQ(archiveName(c.d, c.m, c.y), c.name) << c.d << "/" << c.m << "/" << c.y;
    // An id is written year first, so "20190214" must give the same name as day 14, month 2, year
    // 2019 above.
    EXPECT_EQ(archiveNameForId("20190214"), "0214");
    EXPECT_EQ(archiveNameForId("20190114"), "20190114");
    // Malformed ids give an empty name: here one digit is missing, and in the next line a letter O
    // stands where a zero belongs.
    EXPECT_EQ(archiveNameForId("2019011"), "");
    EXPECT_EQ(archiveNameForId("2019O114"), "");
}

// A key is the fixed folder, the archive name and ".zip". A name that is empty or holds dots or a
// slash is refused, so it cannot point outside the folder.
TEST(DailyRules, ArchiveFromDownloadKey) {
    const struct { const char* key; const char* archive; } cases[] = {
        {"daily-quiz/quizzes/0214.zip", "0214"},
        {"daily-quiz/quizzes/20190114.zip", "20190114"},
        {"daily-quiz/quizzes/", ""},
        {"daily-quiz/quizzes/../x.zip", ""},
        {"daily-quiz/quizzes/a/b.zip", ""},
        {"main-puzzle/categories/80s.zip", ""},
    };
    for (auto& c : cases) EXPECT_EQ(archiveFromKey(c.key), c.archive) << c.key;
}

TEST(DailyRules, MonthLengthsAndWeekdays) {
    EXPECT_EQ(monthDays(2, 2023), 28);
    EXPECT_EQ(monthDays(2, 2024), 29);
    // Century years are leap years just when 400 divides them: 1900 has 28 days in February, 2000
    // has 29.
    EXPECT_EQ(monthDays(2, 1900), 28);
    EXPECT_EQ(monthDays(2, 2000), 29);
    // A month outside 1 to 12 yields 0 days, so a loop over its days would do nothing.
    EXPECT_EQ(monthDays(13, 2000), 0);
    // September 2024 starts on a Sunday (no filler), June 2024 on a Saturday (six).
    EXPECT_EQ(fillerDays(9, 2024), 0);
    EXPECT_EQ(fillerDays(6, 2024), 6);
    // The arguments run day, month, year. Friday is 5 and Saturday 6, which fits a week that
    // starts on Sunday.
    EXPECT_EQ(zeller(25, 12, 2026), 5);  // a Friday
    EXPECT_EQ(zeller(1, 1, 2000), 6);    // a Saturday
    EXPECT_EQ(weekdayName(zeller(14, 2, 2019)), "Thursday");
    EXPECT_EQ(monthName(1, true), "JANUARY");
    EXPECT_EQ(monthName(12, false), "December");
    // Both functions change month and year in place, so the second call starts from December 2023
    // and has to undo the first.
    int m = 1, y = 2024;
    previousMonth(m, y);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(y, 2023);
    nextMonth(m, y);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(y, 2024);
}

// The whole text must be digits and the value must lie from 1451606400 through 4133980799, both
// ends included. The last four rows sit on and just outside those limits.
TEST(DailyRules, TimeAnswerOnlyDigitsWithinRange) {
    const struct { const char* text; bool ok; } cases[] = {
        {"1766664000", true}, {"abc", false},       {"", false},          {"1766664000abc", false},
        {"-1766664000", false}, {"12", false},      {" 1766664000", false}, {"99999999999", false},
        {"1451606400", true},  {"1451606399", false}, {"4133980799", true}, {"4133980800", false},
    };
    for (auto& c : cases) EXPECT_EQ(parseServerSeconds(std::string(c.text)).has_value(), c.ok) << c.text;
    EXPECT_EQ(parseServerSeconds(int64_t(1766664000)).value(), 1766664000);
    // The integer overload applies a range check too: 0 is refused.
    EXPECT_FALSE(parseServerSeconds(int64_t(0)).has_value());
}

// The delay is 2 doubled once per earlier try and capped at 60: try 4 gives 32, try 5 would give
// 64 and gets 60.
TEST(DailyRules, RetriesBackOffUpToAMinute) {
    const double want[] = {2, 4, 8, 16, 32, 60, 60, 60};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(retryDelay(i), want[i]) << i;
}

// The cut falls at the first ".png", which also removes a doubled ending; a name without ".png"
// comes back whole.
TEST(DailyRules, IconNamesCutAtTheirFirstPng) {
    EXPECT_EQ(iconBase("cat.png.png"), "cat");
    EXPECT_EQ(iconBase("cat.png"), "cat");
    EXPECT_EQ(iconBase("cat"), "cat");
    EXPECT_EQ(iconBase("cat.webp"), "cat.webp");
}

TEST(DailyRules, QuizClockFollowsTheServerAndTheMonotonicClock) {
    QuizClock c;
    // Before an answer: the device time plus four hours.
    EXPECT_EQ(c.quizSeconds(1000, 5), 1000 + kQuizOffsetSeconds);
    // The server time is stored with the monotonic reading at which it arrived. Later results add
    // the time elapsed since: 2000 + (12 - 10) = 2002.
    c.setServerTime(2000, 10);
    EXPECT_EQ(c.quizSeconds(1000, 10), 2000 + kQuizOffsetSeconds);
    // A device clock set a day ahead moves nothing; only elapsed monotonic time does.
    EXPECT_EQ(c.quizSeconds(1000 + 86400, 12), 2002 + kQuizOffsetSeconds);
}

TEST(DailyRules, ShownStatusAndCellTypes) {
    // The flag lifts a stored 0 to 1 but must not lower a 2.
    EXPECT_EQ(shownStatus(0, true), 1);
    EXPECT_EQ(shownStatus(0, false), 0);
    EXPECT_EQ(shownStatus(2, true), 2);
    EXPECT_EQ(dayType(false, 2), 1);
    // With the flag set, statuses 0, 1 and 2 map to types 4, 2 and 3. The order differs, so a type
    // can't be computed from a status by adding a constant.
    EXPECT_EQ(dayType(true, 0), 4);
    EXPECT_EQ(dayType(true, 1), 2);
    EXPECT_EQ(dayType(true, 2), 3);
    // The year decides before month and day, and the comparison is strict: a date is not before
    // itself.
    EXPECT_TRUE(before(Date{31, 12, 2024}, Date{1, 1, 2025}));
    EXPECT_FALSE(before(Date{1, 1, 2025}, Date{1, 1, 2025}));
}

// CalendarTest.cpp: the days the calendar opens, their archive names, feasts and labels.
#include <gtest/gtest.h>

#include <set>

#include "tools/daily/lib/Calendar.h"

using namespace daily;

// Checks the date arithmetic first, then the days that calendarGroups builds from lists of yearly
// months, dated months and a CalendarData. The result is read as groups of days, each carrying an
// archive name, a label and a picture. Yearly days have four-character names such as 0229, dated
// days eight-character ones such as 20160801, and the tests tell the two sets apart by that
// length. Each test fills its own CalendarData, so nothing carries over between them.
TEST(DailyCalendar, EasterAndWeekdays) {
    struct Case {
        int year, month, day;
    } easter[] = {{2016, 3, 27}, {2017, 4, 16}, {2018, 4, 1}, {2019, 4, 21}, {2024, 3, 31}, {2038, 4, 25}};
    for (const auto& c : easter) EXPECT_EQ(easterSunday(c.year), std::make_pair(c.month, c.day)) << c.year;
    EXPECT_EQ(weekday(1, 8, 2016), 1);   // a Monday
    EXPECT_EQ(weekday(25, 12, 2026), 5); // a Friday
    EXPECT_EQ(monthDays(2, 0), 29);      // the yearly set holds 29 February
    EXPECT_EQ(monthDays(2, 2017), 28);
    EXPECT_EQ(monthDays(2, 2016), 29);
}

TEST(DailyCalendar, EveryDayTheCalendarOpensHasOneArchive) {
    CalendarData data;
    data.monthPictures[1] = {"❄️"};
    const auto groups = calendarGroups({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, allDatedMonths(), data, 7);
    std::set<std::string> names;
    size_t yearly = 0, dated = 0;
    for (const auto& g : groups)
        for (const auto& d : g.days) {
            // insert reports false for a name already present, so two days sharing an archive fail
            // here.
            EXPECT_TRUE(names.insert(d.archive).second) << d.archive;
            (d.archive.size() == 4 ? yearly : dated)++;
        }
    EXPECT_EQ(yearly, 366u);
    // 153 days from August to December 2016, two years of 365, and 31 days of January 2019 make
    // 914.
    EXPECT_EQ(dated, 914u);  // 1 August 2016 to 31 January 2019
    EXPECT_EQ(names.size(), 1280u);
    for (const char* n : {"0229", "0101", "1231", "20160801", "20161231", "20180228", "20190131"}) EXPECT_TRUE(names.count(n)) << n;
    // The days just outside either end of the dated range, and a 29 February in a year that has
    // none.
    for (const char* n : {"20160731", "20190201", "20170229"}) EXPECT_FALSE(names.count(n)) << n;
}

TEST(DailyCalendar, ThemedDaysTakeTheirLabelAndPicture) {
    CalendarData data;
    data.themes["1225"] = {"Christmas Day", "🎄"};
    data.monthPictures[11] = {"🍂", "🧥"};
    data.monthPictures[12] = {"⛄"};
    data.pictureNames["🍂"] = "fallen leaf";
    data.pictureNames["🧥"] = "coat";
    data.pictureNames["⛄"] = "snowman without snow";
    const auto groups = calendarGroups({12}, {201711, 201704}, data, 7);
    // Returns a reference into groups, which must outlive it. An unknown name records a failure
    // and falls back to the first day, so the reference stays valid.
    auto day = [&](const std::string& archive) -> const CalendarDay& {
        for (const auto& g : groups)
            for (const auto& d : g.days)
                if (d.archive == archive) return d;
        ADD_FAILURE() << archive;
        return groups[0].days[0];
    };
    EXPECT_EQ(day("1225").label, "Christmas Day");
    EXPECT_EQ(day("1225").picture, "🎄");
    // No theme covers 24 December, so the label comes from the name of the month's only picture,
    // put in title case with the small word left lower.
    EXPECT_EQ(day("1224").label, "Snowman without Snow");
    EXPECT_EQ(day("20171123").label, "Thanksgiving");  // fourth Thursday
    EXPECT_EQ(day("20170416").label, "Easter Sunday");
    // Ordinary days use every picture of the month before any repeats.
    std::set<std::string> firstTwo = {day("20171101").picture, day("20171102").picture};
    EXPECT_EQ(firstTwo, (std::set<std::string>{"🍂", "🧥"}));
}

// Calendar.h: the days the calendar can open, their archive names, labels and pictures.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/daily/lib/Generator.h"

namespace daily {

// One month of days: the puzzles of a group share no answer.
struct MonthGroup {
    std::string key;        // "every-02" or "2017-03"
    int year = 0;           // 0 for the yearly archives
    int month = 0;
    std::vector<CalendarDay> days;
};

bool isLeapYear(int year);
int monthDays(int month, int year);   // year 0: the longest (29 February included)
int weekday(int day, int month, int year);  // 0 Sunday
const char* monthName(int month);      // "January"

// Themed days and month pictures, read from the data folder.
struct CalendarData {
    std::map<std::string, std::pair<std::string, std::string>> themes;  // MMDD -> (label, emoji)
    std::map<int, std::vector<std::string>> monthPictures;              // month -> emoji
    std::map<std::string, std::string> pictureNames;                    // emoji -> spoken name
};
bool loadCalendarData(const std::string& dataDir, const std::vector<EmojiName>& names, CalendarData& out,
                      std::string* error = nullptr);

// The groups to build: yearly months listed in `months` (1-12) and dated months listed in
// `dated` (YYYYMM, August 2016 to January 2019). Labels and pictures are chosen here: a themed
// day takes its theme, an ordinary day the next picture of its month in a seeded order.
std::vector<MonthGroup> calendarGroups(const std::vector<int>& months, const std::vector<int>& dated,
                                       const CalendarData& data, uint64_t seed);
std::vector<int> allDatedMonths();  // 201608 ... 201901

// Easter Sunday of a Gregorian year (month, day).
std::pair<int, int> easterSunday(int year);

}  // namespace daily

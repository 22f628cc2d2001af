// DailyQuizRules.h: the daily quiz's calendar and clock rules as plain functions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace daily_rules {

// The quiz day changes this long before local midnight (at 20:00).
constexpr double kQuizOffsetSeconds = 14400;
// A downloaded "metadata.json" is reused while younger than this.
constexpr double kMetadataFreshSeconds = 50400;
// Calendar months before this one have no pre-filled days.
constexpr int kFirstFilledYear = 2016, kFirstFilledMonth = 8;

bool isLeapYear(int year);
// 29 for February of a leap year, else the usual table; 0 for a month outside 1..12.
int monthDays(int month, int year);
// Weekday of a Gregorian date by Zeller's congruence: 0 Sunday .. 6 Saturday.
int zeller(int day, int month, int year);
// "January" ... "December" (month 1..12), upper-cased on request; "" outside the range.
std::string monthName(int month, bool upper);
// "Sunday" ... "Saturday" for weekday 0..6.
std::string weekdayName(int weekday);

// "%d%02d%02d" of year, month and day.
std::string dateId(int day, int month, int year);
// The day's folder and archive base name: "%02d%02d" from February 2019 on, else the date id.
std::string archiveName(int day, int month, int year);
// The folder name for a date id ("YYYYMMDD"); "" when the id is not eight digits.
std::string archiveNameForId(const std::string& id);
// The archive name inside a download key "...daily-quiz/quizzes/<name>.zip" (".zip" kept
// off); empty when the key is not a day archive or the name is not a plain folder name.
std::string archiveFromKey(const std::string& key);

// Accepts the time service's "dateString" only as all digits (text or a JSON integer) within
// 2016..2100; anything else is no answer.
std::optional<int64_t> parseServerSeconds(const std::string& text);
std::optional<int64_t> parseServerSeconds(int64_t number);

// Seconds to wait before the n-th retry (n from 0): 2, 4, 8, ... capped at 60.
double retryDelay(int attempt);

// An icon name cut before its first ".png" (kept whole without one).
std::string iconBase(const std::string& iconName);

// The quiz clock: before the time service answered, the device time plus the offset; after,
// the server's answer plus the offset, moved on by the monotonic clock only, so device clock
// changes never move the quiz day.
struct QuizClock {
    bool synced = false;
    double anchorQuiz = 0;       // quiz seconds at the anchor
    double anchorMonotonic = 0;  // monotonic seconds at the anchor

    double quizSeconds(double deviceWall, double monotonic) const {
        return synced ? anchorQuiz + (monotonic - anchorMonotonic) : deviceWall + kQuizOffsetSeconds;
    }
    void setServerTime(double serverSeconds, double monotonic) {
        synced = true;
        anchorQuiz = serverSeconds + kQuizOffsetSeconds;
        anchorMonotonic = monotonic;
    }
};

// One calendar entry of a month list.
struct DayEntry {
    int day = 0;
    std::string label;
    std::string icon;
};

// A calendar date (month 1..12).
struct Date {
    int day = 1, month = 1, year = 1970;
};
// a before b, by calendar date.
bool before(const Date& a, const Date& b);

// The cell type of a day in the calendar: 1 no puzzle, 2 unlocked, 3 completed, 4 locked.
int dayType(bool available, int status);
// The status shown for a day: the stored one when not 0, else 1 for today, 0 otherwise.
int shownStatus(int stored, bool isToday);

// The first row of a month: how many filler days of the previous month precede day 1.
inline int fillerDays(int month, int year) { return zeller(1, month, year); }
// The previous / next month of (month, year).
void previousMonth(int& month, int& year);
void nextMonth(int& month, int& year);

}  // namespace daily_rules

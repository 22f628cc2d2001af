// DailyQuizRules.cpp: calendar arithmetic, archive names and the time-service answer check.
#include "daily/DailyQuizRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace daily_rules {

namespace {
// Turns calendar dates into the names and numbers the daily quiz works with, and screens input it
// cannot use. A date becomes an id, a date or id becomes an archive name, and a download key is
// cut back to that same name, so these functions must agree on the format. Nothing here keeps
// state between calls. Bad months, ids and keys yield 0 or an empty string, and a bad server time
// yields no value.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// 2016-01-01 and 2101-01-01, UTC.
constexpr int64_t kEarliest = 1451606400, kLatest = 4133980800;
}  // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthDays(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int zeller(int day, int month, int year) {
    // January and February count as months 13 and 14 of the year before. 1 February 2019 becomes
    // month 14 of 2018: 1 + 39 + 18 + 4 + 5 + 100 = 167, remainder 6, and the shift below turns
    // that into 5, Friday.
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const int k = ((year % 100) + 100) % 100, j = year / 100;
    const int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 = Saturday
    return (h + 6) % 7;
}

std::string monthName(int month, bool upper) {
    if (month < 1 || month > 12) return "";
    std::string s = kMonths[month - 1];
    if (upper) std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::string weekdayName(int w) { return w >= 0 && w < 7 ? kWeekdays[w] : ""; }

std::string dateId(int day, int month, int year) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d%02d%02d", year, month, day);
    return buf;
}

std::string archiveName(int day, int month, int year) {
    // The year is dropped from February 2019 on: 31 January 2019 gives "20190131", 1 February 2019
    // gives "0201".
    if (year > 2019 || (year == 2019 && month > 1)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d%02d", month, day);
        return buf;
    }
    return dateId(day, month, year);
}

std::string archiveNameForId(const std::string& id) {
    // Must come before stoi, which throws on text that does not start with a number.
    if (id.size() != 8 || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }))
        return "";
    return archiveName(std::stoi(id.substr(6, 2)), std::stoi(id.substr(4, 2)), std::stoi(id.substr(0, 4)));
}

std::string archiveFromKey(const std::string& key) {
    static const std::string kMarker = "quizzes/";
    const size_t at = key.rfind(kMarker);
    if (at == std::string::npos) return "";
    std::string name = key.substr(at + kMarker.size());
    // "quizzes/0214.zip" leaves "0214". A bare ".zip" is not cut and then fails the digit check.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0) name.resize(name.size() - 4);
    // Day archives are named by digits only; anything else never names a folder.
    if (name.empty() || name.size() > 8 ||
        !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
        return "";
    return name;
}

std::optional<int64_t> parseServerSeconds(int64_t n) {
    if (n < kEarliest || n >= kLatest) return std::nullopt;
    return n;
}

std::optional<int64_t> parseServerSeconds(const std::string& text) {
    // Twelve digits fit in 64 bits, so stoll below cannot overflow; the overload then checks the
    // range.
    if (text.empty() || text.size() > 12) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    return parseServerSeconds(static_cast<int64_t>(std::stoll(text)));
}

double retryDelay(int attempt) {
    double d = 2;
    // Attempts 0 to 4 give 2, 4, 8, 16 and 32; attempt 5 reaches 64 and is cut to 60. Stopping at
    // 60 keeps a large attempt count cheap.
    for (int i = 0; i < attempt && d < 60; ++i) d *= 2;
    return std::min(d, 60.0);
}

std::string iconBase(const std::string& icon) {
    const size_t at = icon.find(".png");
    return at == std::string::npos ? icon : icon.substr(0, at);
}

bool before(const Date& a, const Date& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day < b.day;
}

int dayType(bool available, int status) {
    if (!available) return 1;
    return status == 2 ? 3 : status == 1 ? 2 : 4;
}

int shownStatus(int stored, bool isToday) {
    if (stored != 0) return stored;
    return isToday ? 1 : 0;
}

// Changes the caller's variables in place: month 1 of 2019 becomes month 12 of 2018.
void previousMonth(int& month, int& year) {
    if (--month < 1) {
        month = 12;
        --year;
    }
}

void nextMonth(int& month, int& year) {
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

}  // namespace daily_rules

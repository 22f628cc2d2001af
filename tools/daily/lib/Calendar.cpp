// Calendar.cpp: month lengths, weekdays, movable feasts and the labels of the days.
#include "tools/daily/lib/Calendar.h"

#include <cstdio>
#include <fstream>

namespace daily {

// Works out calendar facts and uses them to give each day of a month a label and a picture. The
// date functions are plain arithmetic on year, month and day, with year 0 standing for a month
// that belongs to no particular year. The text files and emoji names must be loaded into a
// CalendarData first; the groups are then built from it and a seed, so the same input gives the
// same days.
bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Year 0 gives February 29 days, so a set for no particular year also covers leap years. Months
// count from 1; the remainder only wraps values above 12.
int monthDays(int m, int y) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && (y == 0 || isLeapYear(y))) return 29;
    return days[(m - 1) % 12];
}

// Returns 0 for Sunday to 6 for Saturday. January and February count with the year before, which
// puts the leap day at the end of the counted year. For 1 August 2016: 2016 + 504 - 20 + 5 + 1 + 1
// = 2507, and 2507 % 7 = 1, a Monday.
int weekday(int d, int m, int y) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

const char* monthName(int m) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return names[(m - 1) % 12];
}

std::pair<int, int> easterSunday(int y) {
    // The anonymous Gregorian algorithm.
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    // h is the number of days from 21 March to the Easter full moon, and l leads on from there to
    // the Sunday after it.
    const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // 114 is 3 * 31 + 21, which anchors the count at 21 March. For 2017, h = 21, l = 4 and m = 0
    // give 139: 139 / 31 = 4 and 139 % 31 + 1 = 16, so 16 April.
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return {month, day};
}

namespace {

// The \r goes too, as getline leaves it on lines with Windows endings. A string of blanks only
// becomes empty.
std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(" \t\r"));
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
}

// Splits UTF-8 text on spaces.
std::vector<std::string> fields(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        // Working byte by byte is fine for UTF-8: the bytes of a longer character are all 0x80 or
        // above, so none looks like a space or tab. Runs of blanks give no empty fields.
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

bool loadCalendarData(const std::string& dir, const std::vector<EmojiName>& names, CalendarData& out, std::string* error) {
    // Names are found with or without the emoji presentation selector U+FE0F.
    auto plain = [](std::string s) {
        for (size_t at; (at = s.find("\xEF\xB8\x8F")) != std::string::npos;) s.erase(at, 3);
        return s;
    };
    for (const EmojiName& e : names) out.pictureNames[plain(e.chars)] = e.name;
    std::ifstream themes(dir + "/calendar-days.txt"), months(dir + "/month-pictures.txt");
    if (!themes || !months) {
        if (error) *error = "cannot read calendar-days.txt or month-pictures.txt in " + dir;
        return false;
    }
    std::string line;
    while (std::getline(themes, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The line is cut at its first and last bar, so "0704 | A | B" gives key "0704", label "A"
        // and picture "B". The key must have the four-digit month and day form that calendarGroups
        // looks up. Lines with fewer than two bars are skipped.
        const auto a = line.find('|'), b = line.rfind('|');
        if (a == std::string::npos || a == b) continue;
        out.themes[trim(line.substr(0, a))] = {trim(line.substr(a + 1, b - a - 1)), trim(line.substr(b + 1))};
    }
    while (std::getline(months, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The text before the colon must start with the month number, since std::stoi throws
        // otherwise. A second line for the same month replaces the first.
        out.monthPictures[std::stoi(line.substr(0, colon))] = fields(line.substr(colon + 1));
    }
    return true;
}

std::vector<int> allDatedMonths() {
    std::vector<int> out;
    // Months are written as year * 100 + month, so they compare in date order. December steps to
    // January of the next year, 201612 to 201701; the list runs from 201608 to 201901, 30 months.
    for (int y = 2016, m = 8; y * 100 + m <= 201901; m == 12 ? (m = 1, ++y) : ++m) out.push_back(y * 100 + m);
    return out;
}

// The dated months come first, then the ones for any year, each in the order given. A dated month
// is passed as 201608 and split into 2016 and 8; the others are built with year 0.
std::vector<MonthGroup> calendarGroups(const std::vector<int>& months, const std::vector<int>& dated,
                                       const CalendarData& data, uint64_t seed) {
    auto build = [&](int year, int month) {
        MonthGroup g;
        g.year = year;
        g.month = month;
        char key[32];
        if (year) std::snprintf(key, sizeof key, "%04d-%02d", year, month);
        else std::snprintf(key, sizeof key, "every-%02d", month);
        g.key = key;
        // Ordinary days take the month's pictures in a seeded order, all before any repeats.
        std::vector<std::string> pictures;
        auto it = data.monthPictures.find(month);
        if (it != data.monthPictures.end()) pictures = it->second;
        // Each group seeds its own generator from its key, so adding or removing a month leaves
        // the picture order of the others unchanged.
        Rng rng(mixSeed(seed, "pictures-" + g.key));
        for (size_t i = pictures.size(); i > 1; --i) std::swap(pictures[i - 1], pictures[rng.below(i)]);
        size_t next = 0;
        for (int d = 1; d <= monthDays(month, year); ++d) {
            CalendarDay s;
            s.date = {year, month, d};
            char name[40];
            if (year) std::snprintf(name, sizeof name, "%04d%02d%02d", year, month, d);
            else std::snprintf(name, sizeof name, "%02d%02d", month, d);
            s.archive = name;
            char mmdd[24];
            std::snprintf(mmdd, sizeof mmdd, "%02d%02d", month, d);
            auto theme = data.themes.find(mmdd);
            // The order of these cases is the priority: movable feasts, then themes by date, then
            // ordinary pictures. A feast needs a real year, so year 0 skips both.
            if (year && month == easterSunday(year).first && d == easterSunday(year).second) {
                s.label = "Easter Sunday";
                s.picture = "🐰";
            } else if (year && month == 11 && weekday(d, month, year) == 4 && d >= 22 && d <= 28) {
                s.label = "Thanksgiving";
                s.picture = "🦃";
            } else if (theme != data.themes.end()) {
                s.label = theme->second.first;
                s.picture = theme->second.second;
            } else if (!pictures.empty()) {
                // next moves on only for ordinary days, so feasts and themes use up no picture.
                // With 20 pictures, the 21st ordinary day starts again at the first.
                s.picture = pictures[next++ % pictures.size()];
                std::string key = s.picture;
                // The stored names have U+FE0F removed, so the lookup key must lose it too; the
                // day's picture keeps it.
                for (size_t at; (at = key.find("\xEF\xB8\x8F")) != std::string::npos;) key.erase(at, 3);
                auto n = data.pictureNames.find(key);
                s.label = titleCase(n == data.pictureNames.end() ? std::string("Daily Puzzle") : n->second);
            }
            g.days.push_back(s);
        }
        return g;
    };
    std::vector<MonthGroup> out;
    for (int ym : dated) out.push_back(build(ym / 100, ym % 100));
    for (int m : months) out.push_back(build(0, m));
    return out;
}

}  // namespace daily

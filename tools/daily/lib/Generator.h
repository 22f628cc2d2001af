// Generator.h: builds the daily crosswords from WordNet, the emoji names and the flags.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "content/format/LevelFile.h"
#include "tools/content/lib/ContentBuild.h"
#include "tools/daily/lib/DailyRules.h"
#include "tools/daily/lib/EmojiNames.h"
#include "tools/daily/lib/WordNet.h"

namespace daily {

// One clue ready for a puzzle: the answer and what the question screen shows.
struct Candidate {
    std::string answer;                 // lower case letters
    std::string kind;                   // text, image, emojis, gif
    std::string text;                   // text clues
    std::vector<std::string> pictures;  // "emoji:..." or "flag:xx"
    std::vector<double> frameTimes;     // gif clues
    std::string caption;
    std::string describe;               // what the pictures show, for players who cannot see them
    int weight = 0;                     // tagged uses: higher is more common
};

struct Pools {
    std::vector<Candidate> text, image, emojis, gif;
};

// Counts of turned-away candidates per filter, each with its first example.
class FilterLog {
public:
    void reject(Reject r, const std::string& example);
    void merge(const FilterLog& other);
    int count(Reject r) const;
    std::string example(Reject r) const;
    // A plain-text table: filter, count, example.
    std::string table() const;

private:
    mutable std::mutex mu_;
    std::map<Reject, std::pair<int, std::string>> entries_;
};

struct Sources {
    const WordNet* wordnet = nullptr;
    const std::vector<EmojiName>* emoji = nullptr;
    std::string packagesDir;            // @twemoji/svg, flag-icons, cldr-annotations-full
    std::set<std::string> blocklist;
    std::set<std::string> vagueLinks;   // emoji keywords too vague to link three pictures
    std::vector<std::string> countries; // flag codes fair enough for a picture clue
};

// Every candidate that passes the word filters, in a fixed order.
Pools buildPools(const Sources& sources, FilterLog& log);

struct Date {
    int year = 0, month = 0, day = 0;
    bool operator<(const Date& o) const {
        return year != o.year ? year < o.year : month != o.month ? month < o.month : day < o.day;
    }
};

struct CalendarDay {
    Date date;              // year 0 for the archives used every year ("MMDD")
    std::string archive;    // "0214" or "20170301"
    std::string label;      // shown in the calendar's day band; no answer of the day hides in it
    std::string picture;    // the day's emoji (UTF-8)
};

struct DayPuzzle {
    Date date;
    std::string archive;                // "0214" or "20170301"
    std::vector<Candidate> words;       // in level order
    content::Level level;               // laid out and numbered
    std::vector<content::PictureJob> pictures;
};

// The puzzles of one group of days (a month), each laid out on the board, with no answer used
// twice in the group, no clue naming another answer of its puzzle and no answer named by the
// day's label. The same pools, days and
// seed give the same puzzles. Days whose puzzle cannot be laid out are left out and reported.
std::vector<DayPuzzle> generateMonth(const Pools& pools, const std::vector<CalendarDay>& days,
                                     uint64_t seed, const std::string& packagesDir, FilterLog& log,
                                     std::vector<std::string>& failures);

// A small deterministic generator (the standard distributions differ between libraries).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next();
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

private:
    uint64_t s_;
};
uint64_t mixSeed(uint64_t a, const std::string& key);

}  // namespace daily

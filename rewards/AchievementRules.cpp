// AchievementRules.cpp: thresholds, streak, solve times, catalogue order, pending ids, layout.
#include "rewards/AchievementRules.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/services/Plist.h"

namespace achievement_rules {

// Turns plain numbers and text into achievement decisions. Counts are matched against threshold
// tables, times become streaks and solve-time ids, and the catalogue and the stored pending text
// are checked entry by entry. These functions read no settings and no clock: callers pass the
// current values in and store the results themselves. Thresholds are exclusive, so each table
// holds one less than the count that unlocks: solve_10_levels has 9 and passes at 10. The tables
// are built on first use and live until the program ends, so references to them stay valid.
const std::vector<Threshold>& levelThresholds() {
    static const std::vector<Threshold> t = {{"solve_10_levels", 9},   {"solve_20_levels", 19},
                                             {"solve_50_levels", 49},  {"solve_100_levels", 99},
                                             {"solve_150_levels", 149}, {"solve_200_levels", 199}};
    return t;
}

const std::vector<Threshold>& categoryThresholds() {
    static const std::vector<Threshold> t = {{"unlock_1_category", 0}, {"unlock_5_categories", 4}, {"unlock_10_categories", 9}};
    return t;
}

const std::vector<Threshold>& dayThresholds() {
    static const std::vector<Threshold> t = {{"play_7_consecutive_days", 6}, {"play_14_consecutive_days", 13}};
    return t;
}

const std::vector<Threshold>& dailyThresholds() {
    static const std::vector<Threshold> t = {
        {"solve_1_daily_crossword", 0}, {"solve_7_daily_crosswords", 6}, {"solve_14_daily_crosswords", 13}};
    return t;
}

const std::vector<Threshold>& spentThresholds() {
    static const std::vector<Threshold> t = {{"spend_1000_coins", 999}, {"spend_2500_coins", 2499}, {"spend_5000_coins", 4999}};
    return t;
}

const std::vector<Threshold>& noHintThresholds() {
    static const std::vector<Threshold> t = {{"solve_level_without_hints", 0}, {"solve_5_levels_without_hints", 4}};
    return t;
}

// Gives the lower steps along with the highest one: 50 solved levels return the ids for 10, 20 and
// 50. Callers must drop those already unlocked.
std::vector<std::string> met(const std::vector<Threshold>& table, long long value) {
    std::vector<std::string> out;
    for (const Threshold& t : table)
        if (value > t.above) out.push_back(t.id);
    return out;
}

namespace {
// Runs parallel to kSolveTimeLimits, index by index; both go from the longest time to the
// shortest.
const char* const kSolveTimeIds[] = {"solve_level_in_8_min", "solve_level_in_4_min", "solve_level_in_3_min",
                                     "solve_level_in_90_sec"};
// In seconds. solveTimeUnlocks stops at the first limit missed, so the descending order must be
// kept, and its loop bound of 4 must match the length.
const int kSolveTimeLimits[] = {480, 240, 180, 90};
const char* const kSocialIds[] = {"tweet", "share_fb", "like_fb", "follow_twitter"};

// evaluatedIds and isCounted both walk this list, so a new counted table has to be added here to
// be known to them.
const std::vector<const std::vector<Threshold>*>& countedTables() {
    static const std::vector<const std::vector<Threshold>*> t = {&levelThresholds(), &categoryThresholds(), &dayThresholds(),
                                                                 &dailyThresholds(), &spentThresholds(),    &noHintThresholds()};
    return t;
}
}  // namespace

const std::vector<std::string>& evaluatedIds() {
    // Built once: the 19 counted ids, then four solve times, the hint achievement and the four
    // social ones, 28 in all.
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        for (const auto* table : countedTables())
            for (const Threshold& t : *table) v.push_back(t.id);
        for (const char* id : kSolveTimeIds) v.push_back(id);
        v.push_back("solve_level_with_hints");
        for (const char* id : kSocialIds) v.push_back(id);
        return v;
    }();
    return ids;
}

bool isCounted(const std::string& id) {
    for (const auto* table : countedTables())
        for (const Threshold& t : *table)
            if (id == t.id) return true;
    return false;
}

Streak nextStreak(int64_t last, int days, int64_t now) {
    Streak s{last, days, false, false};
    // No counted start yet: this one is day 1 when the stored count is 0. The video count is left
    // alone.
    if (last == 0) {
        s.last = now;
        s.days = days + 1;
        s.changed = true;
        return s;
    }
    // With last = 1000 and days = 3, a start 86399 seconds later changes nothing, 86400 to 172799
    // seconds later gives 4 days, and from 172800 on the count is 1 again. A negative difference
    // matches no branch.
    const int64_t e = now - last;
    if (e >= kDay) s.resetVideos = true;
    if (e >= kDay && e <= 2 * kDay - 1) {
        // The next day is measured from this start, not from a fixed hour, so the window moves
        // with the player.
        s.last = now;
        s.days = days + 1;
        s.changed = true;
    } else if (e > 2 * kDay - 1) {
        s.last = now;
        s.days = 1;
        s.changed = true;
    }
    return s;
}

// A limit must be beaten, not just reached. After 200 seconds the 8 and 4 minute ids are returned
// and the loop stops at 180; after exactly 240 seconds only the 8 minute id is.
std::vector<std::string> solveTimeUnlocks(int64_t startTime, int64_t now) {
    std::vector<std::string> out;
    if (startTime == 0) return out;
    const int64_t e = now - startTime;
    if (e < 0) return out;
    for (size_t i = 0; i < 4; ++i) {
        if (e >= kSolveTimeLimits[i]) break;
        out.push_back(kSolveTimeIds[i]);
    }
    return out;
}

// With four categories unlocked, one of them "social" and one opened by an ad, and the tutorial's
// category unlocked too, the result is 4 - 2 - 1 = 1.
int unlockedCategoryCount(const std::vector<CategoryState>& startLocked, bool tutorialCategoryUnlocked) {
    int u = 0;
    for (const CategoryState& c : startLocked) {
        if (c.locked || c.id == "social") continue;
        if (c.adUnlockable && c.adLevel != -1) continue;
        ++u;
    }
    if (tutorialCategoryUnlocked) --u;
    // The tutorial's category may have been locked again by a restored save.
    return std::max(0, u);
}

// Negative counts add nothing. The sum is kept in 64 bits and capped at 1 << 30, so the conversion
// to int cannot overflow.
int solvedLevelCount(const std::vector<int>& levelsPerCategory, int dailyQuizzesCompleted) {
    long long l = std::max(0, dailyQuizzesCompleted);
    for (int v : levelsPerCategory) l += std::max(0, v);
    return int(std::min<long long>(l, 1 << 30));
}

namespace {
// Returns false for a missing key or a wrong type and then leaves `out` untouched, so the caller's
// default survives.
bool intField(const eng::PlistValue& d, const char* key, int& out) {
    const eng::PlistValue* v = d.find(key);
    if (!v || !v->isNumber()) return false;
    out = int(v->asInt());
    return true;
}
bool stringField(const eng::PlistValue& d, const char* key, std::string& out) {
    const eng::PlistValue* v = d.find(key);
    if (!v || !v->isString()) return false;
    out = v->asString();
    return true;
}
}  // namespace

std::vector<Entry> readCatalogue(const eng::PlistValue& root, std::vector<std::string>* skipped) {
    std::vector<Entry> out;
    if (!root.isDict()) return out;
    for (const auto& [id, d] : root.dict()) {
        Entry e;
        e.id = id;
        bool ok = !id.empty() && d.isDict() && intField(d, "order", e.order) && stringField(d, "name", e.name) &&
                  stringField(d, "description", e.description) && intField(d, "reward", e.reward) && e.reward >= 0;
        // "progress-base" is read for any entry that passed so far, but its absence rejects
        // counted ids alone; others keep 0.
        if (ok && !intField(d, "progress-base", e.progressBase) && isCounted(id)) ok = false;
        if (ok)
            out.push_back(std::move(e));
        else if (skipped)
            skipped->push_back(id);
    }
    // Callers rely on this order: decodePending reads stored numbers as places in the sorted list
    // of ids.
    sortByOrder(out);
    return out;
}

void sortByOrder(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

std::string encodePending(const std::vector<std::string>& ids) {
    rapidjson::Document d(rapidjson::kObjectType);
    rapidjson::Value a(rapidjson::kArrayType);
    // The id text is copied into the document, while AddMember below moves the array and leaves
    // `a` empty. An empty list gives {"ids":[]}.
    for (const std::string& id : ids)
        a.PushBack(rapidjson::Value(id.c_str(), rapidjson::SizeType(id.size()), d.GetAllocator()), d.GetAllocator());
    d.AddMember("ids", a, d.GetAllocator());
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    d.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

std::vector<std::string> decodePending(const std::string& text, const std::vector<std::string>& sortedIds) {
    std::vector<std::string> out;
    rapidjson::Document d;
    // Iterative parsing keeps its stack on the heap, so deeply nested text cannot exhaust the call
    // stack.
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject()) return out;
    auto it = d.FindMember("ids");
    if (it == d.MemberEnd() || !it->value.IsArray()) return out;
    // With sorted ids a, b, c the list [2, "c", "x", 2, 9] gives b, c: 2 is the second place, "x"
    // is unknown, the second 2 repeats and 9 is out of range. The order of first appearance is
    // kept, and it is the order of announcement.
    for (const rapidjson::Value& v : it->value.GetArray()) {
        std::string id;
        if (v.IsString()) {
            id.assign(v.GetString(), v.GetStringLength());
            if (std::find(sortedIds.begin(), sortedIds.end(), id) == sortedIds.end()) continue;
        } else if (v.IsInt64()) {
            const int64_t o = v.GetInt64();
            if (o < 1 || o > int64_t(sortedIds.size())) continue;
            id = sortedIds[size_t(o - 1)];
        } else {
            continue;
        }
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

// Rounds down, so 27 of 28 give 96 and 100 appears only when nothing is left locked. An `unlocked`
// outside 0 to total is clamped first.
int completionPercent(int unlocked, int total) {
    if (total <= 0) return 0;
    return int((long long)std::clamp(unlocked, 0, total) * 100 / total);
}

// The result has seven entries for any reward, as flyCoins indexes it by coin. A reward of 5 gives
// six zeros and a 5; a negative one gives zeros.
std::vector<int> coinParts(int reward) {
    const int part = std::max(0, reward) / 7;
    std::vector<int> out(7, part);
    out[6] = std::max(0, reward) - part * 6;
    return out;
}

// Fills lines greedily: "aa bb cc" at width 5 becomes "aa bb" and "cc". Runs of spaces shrink to
// one, while line breaks in the text are kept, blank lines included. The last line gets no break
// after it.
std::string wordWrap(const std::string& text, size_t width) {
    std::string out, line;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += line + '\n';
            line.clear();
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // The character at i is neither a space nor a break here, so j ends beyond i and the loop
        // moves forward.
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
        const std::string word = text.substr(i, j - i);
        if (line.empty())
            line = word;
        else if (line.size() + 1 + word.size() <= width)
            line += ' ' + word;
        else {
            out += line + '\n';
            line = word;
        }
        i = j;
    }
    return out + line;
}

bool isSocial(const std::string& id) {
    return std::any_of(std::begin(kSocialIds), std::end(kSocialIds), [&](const char* s) { return id == s; });
}

ClaimAction claimAction(const std::string& id) {
    if (id == "follow_twitter") return ClaimAction::Follow;
    if (id == "like_fb") return ClaimAction::Like;
    return ClaimAction::None;
}

// Four icons leave five gaps, counting both edges, so the 5 must stay kPerRow + 1. A width of 640
// gives (640 - 480) / 5 = 32.
float iconGap(float screenWidth) { return (screenWidth - kPerRow * kCell) / 5; }

// Rounds up: 5 icons need 2 rows.
int iconRows(int count) { return count <= 0 ? 0 : (count + kPerRow - 1) / kPerRow; }

// Room for a detail panel is part of the height whether or not one is open. Two rows at gap 32
// give 32 + 304 + 110 + 150 + 166 = 762.
float innerHeight(float gap, int rows) { return gap + (kCell + gap) * float(rows) + kFooter + kHeader + kPanel; }

// y falls from row to row, and i / kPerRow is a whole-number division. Icon 5 with gap 32 and top
// 1000 is in column 1 of row 1, at x = 32 + 60 + 152 = 244 and y = 1000 - 152 - 60 - 32 = 756.
Point iconCentre(int i, float gap, float top) {
    return Point{gap + kCell / 2 + (kCell + gap) * float(i % kPerRow), top - (kCell + gap) * float(i / kPerRow) - kCell / 2 - gap};
}

float panelShift(float gap) { return kPanel + gap / 2; }

}  // namespace achievement_rules

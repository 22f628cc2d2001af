// HintRules.cpp: hint kinds, the coin rule, remove-letters choice, video offers and payloads.
#include "play/HintRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace HintRules {

namespace {

// kind() indexes this table directly, so each row must sit at the position of its own type number.
// The second and third numbers differ from type 1 on (2 against 3, then 3 against 4), so a record
// value can't stand in for a video purpose.
const Kind kKinds[3] = {
    {0, 1, 1, "expose_hint_cost", "Expose a Letter?", "Expose a Letter", "EXPOSE_A_LETTER"},
    {1, 2, 3, "remove_hint_cost", "Remove Letters?", "Remove Letters", "REMOVE_LETTERS"},
    {2, 3, 4, "solve_hint_cost", "Solve It?", "Solve It", "SOLVE_IT"},
};

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed explicitly, so RapidJSON doesn't stop at a null byte inside the value.
void str(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), rapidjson::SizeType(value.size()));
}
void num(Writer& w, const char* key, int value) {
    w.Key(key);
    w.Int(value);
}

}  // namespace

const Kind* kind(int type) { return type >= 0 && type < 3 ? &kKinds[type] : nullptr; }

// Searches by purpose because the purposes don't follow the row order: 3 finds row 1, while 2
// finds nothing and gives null.
const Kind* kindForVideoPurpose(int purpose) {
    for (const Kind& k : kKinds)
        if (k.videoPurpose == purpose) return &k;
    return nullptr;
}

// A balance equal to the cost is enough: 50 coins pay for a cost of 50, and 49 are refused. Video
// hints and hints before the end of the tutorial pass whatever the balance.
bool refused(bool byCoins, bool tutorialDone, int coins, int cost) { return byCoins && tutorialDone && coins < cost; }

// Tests the same two conditions as refused(), without the balance. Change the two together, or a
// hint could be charged without its balance having been checked.
bool charged(bool byCoins, bool tutorialDone) { return byCoins && tutorialDone; }

// An answer of 3 letters spares three wrong keys, one of 4 spares two, and from 5 letters on none
// is spared.
int sparedKeyCount(int answerLength) {
    if (answerLength < 4) return 3;
    if (answerLength == 4) return 2;
    return 0;
}

// Compares without regard to case, and repeated letters yield one index per key. The indices come
// out in ascending order.
std::vector<int> removeCandidates(const std::vector<std::string>& letters, const std::vector<bool>& inKeyboard,
                                  const std::string& answer) {
    std::string lower;
    for (char c : answer) lower += char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<int> out;
    for (size_t i = 0; i < letters.size(); ++i) {
        // A key beyond the end of inKeyboard counts as not in the keyboard. The empty check must
        // precede the read of the first character below.
        if (i >= inKeyboard.size() || !inKeyboard[i] || letters[i].empty()) continue;
        const char c = char(std::tolower(static_cast<unsigned char>(letters[i][0])));
        if (lower.find(c) == std::string::npos) out.push_back(int(i));
    }
    return out;
}

// Works on its own copy, erasing the keys that stay, so the result is what must go. Of {2, 5, 9}
// with spare 1, drawing position 1 keeps key 5 and returns {2, 9}. A spare as large as the list
// returns nothing to remove.
std::vector<int> keysToRemove(std::vector<int> candidates, int spare, std::mt19937& rng) {
    for (int s = 0; s < spare && !candidates.empty(); ++s) {
        // Rebuilt on every pass because the list has shrunk by one. The loop's empty check keeps
        // size() - 1 from wrapping around.
        std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
        candidates.erase(candidates.begin() + long(pick(rng)));
    }
    return candidates;
}

bool videoOffered(int type, bool videoReady, bool adUsedForWordLetter, bool freeSolveEnabled) {
    switch (type) {
        case 0: return videoReady && !adUsedForWordLetter;
        case 1: return videoReady;
        case 2: return videoReady && freeSolveEnabled;
        default: return false;
    }
}

// Only type 1 has a rule of its own here: videoOffered() doesn't look at removeUsed, so the dialog
// can still offer a video whose button no longer shines. Other types, unknown ones included,
// follow videoOffered().
bool shineAllowed(int type, bool videoReady, bool adUsedForWordLetter, bool removeUsed, bool freeSolveEnabled) {
    if (type == 1) return videoReady && !removeUsed;
    return videoOffered(type, videoReady, adUsedForWordLetter, freeSolveEnabled);
}

DailyPuzzle dailyPuzzleOf(const std::string& category) {
    DailyPuzzle p;
    // The marker may stand anywhere in the category. It is 9 characters long, so the 8 characters
    // after it start at `at + 9`, which is at most the string's length and thus valid for substr.
    const size_t at = category.find("dailyquiz");
    if (at == std::string::npos) return p;
    p.daily = true;
    const std::string digits = category.substr(at + 9, 8);
    // substr returns fewer characters near the end, hence the length check before splitting 4, 2
    // and 2. If the check fails, the puzzle still counts as daily, with zeros for year, month and
    // day.
    if (digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        p.year = std::atoi(digits.substr(0, 4).c_str());
        p.month = std::atoi(digits.substr(4, 2).c_str());
        p.day = std::atoi(digits.substr(6, 2).c_str());
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%d", p.month, p.day, p.year);
    p.date = buf;
    return p;
}

std::string questionNumber(int tag, bool across) { return std::to_string(tag) + (across ? "A" : "D"); }

std::string hintUsedGeneralPayload(const Kind& k, const Report& r) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    str(w, "Hint Type", k.name);
    str(w, "Puzzle Type", r.puzzleType);
    str(w, "Category Name", r.dailyPuzzle.daily ? std::string("Daily Puzzle") : r.category);
    w.EndObject();
    return b.GetString();
}

// Sends the category id even for a daily puzzle, where the general payload replaces it with a
// fixed name.
std::string hintUsedRemotePayload(const Kind& k, const Report& r) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    str(w, "hint_type", k.upper);
    str(w, "category_name", r.category);
    num(w, "level_number", r.levelNumber);
    w.EndObject();
    return b.GetString();
}

// For a kind from the table exactly one of the three flags is 1. Daily puzzles carry the day's
// name and date in place of category, level and question number, so a reader must expect either
// set of keys.
std::string hintUsedDetailPayload(const Kind& k, const Report& r) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    num(w, "coinBalance", r.coinBalance);
    num(w, "exposeHint", k.type == 0 ? 1 : 0);
    num(w, "removeHint", k.type == 1 ? 1 : 0);
    num(w, "solveHint", k.type == 2 ? 1 : 0);
    str(w, "hintType", k.upper);
    if (r.dailyPuzzle.daily) {
        str(w, "dailyPuzzleCategory", r.dayName);
        str(w, "dailyPuzzleDate", r.dailyPuzzle.date);
    } else {
        str(w, "questionCategory", r.category);
        num(w, "questionLevelNumber", r.levelNumber);
        str(w, "questionNumber", r.questionNo);
    }
    w.EndObject();
    return b.GetString();
}

}  // namespace HintRules

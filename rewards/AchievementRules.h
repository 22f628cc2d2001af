// AchievementRules.h: the achievement rules as plain values and functions: thresholds, the
// streak of days, solve times, the catalogue's order, stored pending ids, counts and layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class PlistValue;
}

namespace achievement_rules {

// An achievement that unlocks when a counted value is strictly greater than `above`.
struct Threshold {
    const char* id;
    int above;
};

const std::vector<Threshold>& levelThresholds();     // solved levels L
const std::vector<Threshold>& categoryThresholds();  // unlocked categories U
const std::vector<Threshold>& dayThresholds();       // days in a row D
const std::vector<Threshold>& dailyThresholds();     // daily crosswords Q
const std::vector<Threshold>& spentThresholds();     // coins spent S
const std::vector<Threshold>& noHintThresholds();    // levels without hints H

// The ids of the table whose threshold the value passes, in table order.
std::vector<std::string> met(const std::vector<Threshold>& table, long long value);

// Every id the game evaluates (the catalogue must hold each).
const std::vector<std::string>& evaluatedIds();
// Whether the id shows a progress count (so its catalogue entry needs "progress-base").
bool isCounted(const std::string& id);

// Days in a row: the stored last counted start and count after a start at `now`.
struct Streak {
    int64_t last = 0;
    int days = 0;
    bool changed = false;      // something to store
    bool resetVideos = false;  // a day or more has passed: the day's video count starts again
};
inline constexpr int64_t kDay = 86400;
// A day is 24 hours since the last counted start; a second day missed restarts the count at 1;
// a clock set back (negative time) counts as less than a day.
Streak nextStreak(int64_t last, int days, int64_t now);

// The solve-time ids a level finished at `now` unlocks, given when it was first opened
// (0: never opened). Nothing for a level never opened or a negative time (clock set back).
std::vector<std::string> solveTimeUnlocks(int64_t startTime, int64_t now);

// Unlocked categories: the categories that start locked and are unlocked now, without the ones
// only opened early by an ad and without "social", less the tutorial's free category.
struct CategoryState {
    std::string id;
    bool locked = true;
    bool adUnlockable = false;  // canUnlockLevelWithAd
    int adLevel = -1;           // getUnlockedLevelByAd
};
int unlockedCategoryCount(const std::vector<CategoryState>& startLocked, bool tutorialCategoryUnlocked);

// Solved levels: the levels of every category plus the daily crosswords (each is a level too).
int solvedLevelCount(const std::vector<int>& levelsPerCategory, int dailyQuizzesCompleted);

// One catalogue entry.
struct Entry {
    std::string id;
    int order = 0;
    std::string name;
    std::string description;
    int reward = 0;
    int progressBase = 0;
};
// The catalogue's entries sorted by ascending "order" (equal orders keep the dictionary's
// order, which is by id).
// An entry without "order", "name", "description" or "reward" (or without "progress-base"
// when it is counted), or with a negative reward, is skipped; `skipped` gets their ids.
std::vector<Entry> readCatalogue(const eng::PlistValue& root, std::vector<std::string>* skipped = nullptr);
// Ascending "order"; entries with equal orders keep the order they came in.
void sortByOrder(std::vector<Entry>& entries);

// Pending announcements as stored text: {"ids":["id",...]}.
std::string encodePending(const std::vector<std::string>& ids);
// Reads the stored text back: ids by name (unknown names skipped) and, as older saves hold
// them, "order" numbers (1-based places in `sortedIds`; out of range skipped). A repeated id
// is kept once. Empty for text that does not parse.
std::vector<std::string> decodePending(const std::string& text, const std::vector<std::string>& sortedIds);

// The completion percentage: unlocked * 100 div total; 0 for an empty catalogue.
int completionPercent(int unlocked, int total);
// The reward split into the seven flying coins: six of reward div 7, the last with the rest.
std::vector<int> coinParts(int reward);
// Words wrapped onto lines of at most `width` characters (a longer word stands alone).
std::string wordWrap(const std::string& text, size_t width);

// The social achievements, by id.
bool isSocial(const std::string& id);
// What the Claim button of a locked social achievement does; None: no button.
enum class ClaimAction { None, Follow, Like };
ClaimAction claimAction(const std::string& id);

// The icon grid of the scene.
inline constexpr float kCell = 120;
inline constexpr float kHeader = 150;
inline constexpr float kPanel = 166;
inline constexpr float kFooter = 110;
inline constexpr int kPerRow = 4;
float iconGap(float screenWidth);
int iconRows(int count);
// The scroll content's height for `rows` rows of icons.
float innerHeight(float gap, int rows);
// The centre of icon i below `top` (the header's lower edge).
struct Point {
    float x, y;
};
Point iconCentre(int i, float gap, float top);
// How far the rows below an open detail panel move down.
float panelShift(float gap);

}  // namespace achievement_rules

// HintRules.h: the three hint kinds as plain values: prices, codes, which keys go, the payloads.
#pragma once
#include <random>
#include <string>
#include <vector>

namespace HintRules {

// 0 expose a letter, 1 remove letters, 2 solve it (the dialog's and the buttons' numbering).
struct Kind {
    int type;
    int recordValue;     // in a word's used-hints record
    int videoPurpose;    // WATCH_VIDEO_FOR
    const char* costKey;
    const char* title;   // of the dialog
    const char* name;    // "Hint Type" of the analytics
    const char* upper;   // hint_type / hintType of the analytics
};
// Null outside 0..2.
const Kind* kind(int type);
// The kind whose video purpose this is (1, 3, 4), null for any other purpose.
const Kind* kindForVideoPurpose(int purpose);

// The coin rule: refused when paid by coins after the tutorial with fewer coins than the cost.
bool refused(bool byCoins, bool tutorialDone, int coins, int cost);
// Charged only when paid by coins after the tutorial.
bool charged(bool byCoins, bool tutorialDone);

// Keys "Remove Letters" leaves in the keyboard among those not in the answer.
int sparedKeyCount(int answerLength);
// Indices of keyboard keys (`inKeyboard`, not removed) whose letter occurs nowhere in the answer.
std::vector<int> removeCandidates(const std::vector<std::string>& letters, const std::vector<bool>& inKeyboard,
                                  const std::string& answer);
// The candidates left after sparing `spare` of them, each drawn uniformly from those remaining.
std::vector<int> keysToRemove(std::vector<int> candidates, int spare, std::mt19937& rng);

// Whether the dialog offers the video: the platform has one for the purpose, plus the kind's
// own condition (expose: no video used for this word yet; solve: the free solve allowance).
bool videoOffered(int type, bool videoReady, bool adUsedForWordLetter, bool freeSolveEnabled);
// The shine on a button: its video would be offered (remove: also while not yet used).
bool shineAllowed(int type, bool videoReady, bool adUsedForWordLetter, bool removeUsed, bool freeSolveEnabled);

// The puzzle of a hint report: the daily quiz's name parts from a category "dailyquizYYYYMMDD".
struct DailyPuzzle {
    bool daily = false;
    int year = 0, month = 0, day = 0;
    std::string date;  // "MM-DD-YYYY"
};
DailyPuzzle dailyPuzzleOf(const std::string& category);
// "%d%c": the crossword number and A (across) or D (down).
std::string questionNumber(int tag, bool across);

// The three analytics payloads of a used hint.
struct Report {
    std::string category;       // the category id
    std::string puzzleType;     // "Text", "Emoji", "Image"
    int levelNumber = 0;        // getLevel() + 1 (ordinary levels)
    std::string questionNo;     // "%d%c" (ordinary levels)
    DailyPuzzle dailyPuzzle;
    std::string dayName;        // daily quiz: its day's name
    int coinBalance = 0;        // after the charge
};
std::string hintUsedGeneralPayload(const Kind& k, const Report& r);   // "Hint Used"
std::string hintUsedRemotePayload(const Kind& k, const Report& r);    // "hint_used"
std::string hintUsedDetailPayload(const Kind& k, const Report& r);    // "hintUsed"

}  // namespace HintRules

// CompletionRules.h: what a correct answer is worth and what follows it, as plain functions.
#pragma once
#include <string>
#include <vector>

namespace CompletionRules {

// Coins for a correct word of `size` letters: k letters were on the board when it was chosen,
// `hintCells` of the word's cells hold hint-exposed letters (cleared and placed again, so they
// pay), and `exposedThisVisit` of those were exposed during this question (already counted in
// k). Equals the number of cells the placement fills.
int wordReward(int size, int knownCount, int hintCells, int exposedThisVisit);

// The first word from `selected` upwards, then from 0 up to `selected`, that is neither solved
// nor already fully on the board; -1 when there is none (the level is complete).
int nextOpenWord(const std::vector<bool>& solved, const std::vector<bool>& onBoard, int selected);

// The double-reward offer's count rule: q = total mod 100 (0 reads as 100) must be in the list.
bool doubleRewardCountListed(int totalQuestionsCompleted, const std::vector<int>& list);

// True when a used-hints record (a JSON array of hint codes) holds the solve-it hint (3).
// A record that does not parse holds nothing.
bool usedHintsHaveSolve(const std::string& usedHints);

// The interstitial after an ordinary category's word: only once a tutorial category has been
// played past its first level, and never after a solve-it hint or a chest letter.
bool interstitialAfterWord(bool tutorialCategoryPlayed, bool chestWon, const std::string& usedHints);
// The daily quiz shows its interstitial after its fourth solved word.
bool dailyInterstitialAfterWord(int solvedCount);

// Events (no payload) for the total number of puzzles completed: the milestone names and the
// "%d Puzzles Completed" event at the round totals.
std::vector<std::string> puzzleTotalEvents(int total);

// Seconds the placement coin needs to reach the coin icon: distance / 40 frames of 1/30 s.
float coinTravelTime(float distance);
// Duration of one placement coin's run, from its start (without the letter's wait t).
float coinRunDuration(float distance);
// When the coin icon takes the coin: the coin's sequence duration minus one frame.
float coinArrivalTime(float t, float distance);

// `placementDuration` of a placement whose last filled letter started at t: t plus the run of
// the coin icon for that letter's coin (its wait, which already holds t, and its two pops).
float placementDuration(float lastT, float distance);

// Seconds to wait before the double reward's video, when "DOUBLE!" is tapped with the
// countdown bar at `barPercent`: the offer's elapsed time is taken off, within [0, placement].
float doubleRewardVideoDelay(float placementDuration, float barPercent);

// Seconds between placed letters, and the first coin's wait after its letter.
inline constexpr float kLetterStep = 4.0f / 30.0f;
inline constexpr float kCoinWait = 23.0f / 30.0f;

}  // namespace CompletionRules

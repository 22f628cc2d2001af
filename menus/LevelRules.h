// LevelRules.h: level selection as plain functions: displayed row states, star pairs, the
// scroll to the playable row, what a row tap does and the shake path.
#pragma once
#include <utility>
#include <vector>

namespace LevelRules {

enum State { DONE = 0, PLAYABLE = 1, LOCKED = 2 };
constexpr float kRowHeight = 236;
constexpr float kHeaderHeight = 68;
constexpr int kLevels = 10;

// The stored state of level index (0-based) for current level c.
int storedState(int index, int current);
// The state a row shows: while the unlock animation is pending the finished level still looks
// playable and the new one locked, so the animation can turn them.
int displayedState(int index, int current, bool unlockAnimPending);
// Star pairs of a row: levels 1-2 one pair, ..., 9-10 five.
inline int starPairs(int index) { return index / 2 + 1; }

struct Scroll {
    float offset = 0;  // how far the inner container moves up
    float time = 0;
};
// p the playable row index, viewHeight = H - B, footer the footer item height.
Scroll scrollToRow(int p, float viewHeight, float footer);

enum class TapAction { Play, Shake, Nothing };
TapAction tapAction(int storedStateOfRow);

// The ad-unlocked level to store before playing, or -1 to leave it alone.
int adUnlockedLevelBeforePlay(bool videoUnlockCategory, int storedAdLevel, int currentLevel);

// The eleven offsets of the locked-row shake, 1/30 s each.
const std::vector<std::pair<float, float>>& shakeOffsets();
constexpr float kShakeInputDelay = 0.3667f;

}  // namespace LevelRules

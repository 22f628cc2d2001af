// LevelRules.cpp: row states, scrolling and taps of level selection.
#include "menus/LevelRules.h"

namespace LevelRules {

int storedState(int index, int current) {
    if (index < current) return DONE;
    return index == current ? PLAYABLE : LOCKED;
}

int displayedState(int index, int current, bool unlockAnimPending) {
    // With current 3, row 2 shows PLAYABLE and row 3 LOCKED. At 0 no level was finished and at 10
    // no new one follows, so both use the stored states.
    if (unlockAnimPending && current != kLevels && current > 0) {
        if (index == current - 1) return PLAYABLE;
        if (index == current) return LOCKED;
    }
    return storedState(index, current);
}

// Centres the row, but not past the end. With V = 1000 and footer 120, L is 2480; row 9 has d =
// 2310, so e = 1810 - (500 - 170) = 1480, which is L - V.
Scroll scrollToRow(int p, float V, float footer) {
    const float L = footer + kRowHeight * kLevels;
    const float d = kHeaderHeight + kRowHeight * p + kRowHeight / 2;
    float e = d > V / 2 ? d - V / 2 : 0;
    if (V / 2 > L - d) e -= V / 2 - (L - d);
    if (e < 0) e = 0;
    return Scroll{e, 0.2f * e / kRowHeight};
}

TapAction tapAction(int s) {
    if (s == PLAYABLE) return TapAction::Play;
    if (s == LOCKED) return TapAction::Shake;
    return TapAction::Nothing;
}

int adUnlockedLevelBeforePlay(bool videoUnlockCategory, int stored, int current) {
    // Stored 3 with current 5 gives 4; stored equal to current gives -1.
    if (!videoUnlockCategory || stored == -1 || stored == current) return -1;
    return stored + 1;
}

const std::vector<std::pair<float, float>>& shakeOffsets() {
    static const std::vector<std::pair<float, float>> k = {
        {4, -4}, {4, 0}, {4, 4}, {4, -4}, {0, 0}, {-4, 4}, {4, 0}, {8, 4}, {4, 8}, {-4, 0}, {0, 0}};
    return k;
}

}  // namespace LevelRules

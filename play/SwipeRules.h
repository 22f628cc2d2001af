// SwipeRules.h: swipe selection on the board as plain values: runs, the solved test, growth
// and fixing of the selection, the word a swipe names, haptics and the slide-indicator choice.
#pragma once
#include <vector>

#include "play/GridRules.h"

namespace SwipeRules {

using GridRules::Board;

// Orientation as in the level file: 1 across, 0 down.
constexpr int kAcross = 1;
constexpr int kDown = 0;

// The first cell of the run of consecutive active cells through idx in that direction.
int runStart(const Board& board, int idx, int orientation);
// The word starting the run through idx in that direction, −1 when the run does not begin
// with a word start (a layout fault: such a run names no word).
int runWord(const Board& board, int idx, int orientation);
// Whether the word of idx's run in that direction is solved. A run that names no word counts
// as closed, so a swipe can never enter it.
bool isWordSolvedInSwipeDirection(const Board& board, const std::vector<bool>& solved, int idx, int orientation);

// Cells the selection may grow into from idx, in the order right, left, down, up.
std::vector<int> findNextPossibleCells(const Board& board, const std::vector<bool>& solved,
                                       const std::vector<int>& selection, int idx);
// During the tutorial: the entries just before and just after idx in the tutorial word's cells.
std::vector<int> tutorialNeighbours(const std::vector<int>& tutorialCells, int idx);

// Grow the selection to the run's end: backwards from the first cell (inserted at the front) or
// forwards from the last (appended, or inserted at the front when swiping up or left). Returns
// the cells added.
std::vector<int> selectPreviousCells(const Board& board, std::vector<int>& selection, int orientation);
std::vector<int> selectNextCells(const Board& board, std::vector<int>& selection, int orientation);

// One finger position over the board. hit: the board cell whose square holds the point (−1 for
// none). tutorialCells: the tutorial word's cells while the tutorial runs, null once it is done.
struct GrowResult {
    int added = -1;            // the cell the finger added (haptic pulse), −1 for none
    std::vector<int> filled;   // cells the fixed direction added before the first cell
};
GrowResult growSelection(const Board& board, const std::vector<bool>& solved, std::vector<int>& selection, int hit,
                         const std::vector<int>* tutorialCells);

// End of a swipe: fewer than two cells name nothing; otherwise the run is completed forwards
// and the word is the one whose start comes first in the selection. word −1: nothing selected.
struct SwipeEnd {
    int word = -1;
    int orientation = kAcross;
    std::vector<int> filled;
};
SwipeEnd endSwipe(const Board& board, std::vector<int>& selection);

// Haptic level for a selection of n cells: 1 up to 3, 2 for 4–5, 3 from 6.
int hapticLevel(int selectionSize);

// What a tap on cell idx shows.
struct IndicatorChoice {
    bool across = false;
    bool down = false;
    int acrossCell = -1;  // first cell of the across run
    int downCell = -1;    // first cell of the down run
    int acrossWord = -1;  // remembered words (even when solved)
    int downWord = -1;
};
IndicatorChoice indicatorFor(const Board& board, const std::vector<bool>& solved, int idx);

}  // namespace SwipeRules

// GridRules.h: the crossword board as plain values: geometry, words on the board, tile timings
// and the choice of the chest cell.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Types.h"

namespace GridRules {

constexpr int kColumns = 8;
constexpr int kRows = 10;
constexpr float kCellSize = 70.0f;

// Where the grid layer sits in the scene: its content size (width × boardHeight), its uniform
// scale about its centre and its position.
struct BoardGeometry {
    float gap = 0;
    float width = 0;
    float boardHeight = 0;
    float scale = 1;
    eng::Vec2 position;
};

// visibleW/H: the visible size; topBar: the scene base's top-bar height.
BoardGeometry boardGeometry(float visibleW, float visibleH, float topBar, int screenType);

// Resting place of the cell in row (0 = top) and column, in grid-layer coordinates.
eng::Vec2 cellOriginalPosition(int row, int column, float gap, float boardHeight);

// One word of the level as the board needs it. orientation: 1 across, 0 down.
struct WordPlacement {
    int row = 0;
    int column = 0;
    int orientation = 1;
    int size = 0;
    int tag = 0;
};

struct BoardCell {
    bool active = false;
    int acrossWord = -1;  // index of the across word starting here
    int downWord = -1;    // index of the down word starting here
    bool acrossBadge = false;
    bool downBadge = false;
    int badgeTag = -1;    // the number printed: the tag of the word registered first
};

struct Board {
    int columns = kColumns;
    int rows = kRows;
    std::vector<BoardCell> cells;  // row-major, row 0 at the top

    bool inside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
    int index(int row, int column) const { return column + row * columns; }
    int rowOf(int idx) const { return idx / columns; }
    int columnOf(int idx) const { return idx % columns; }
    bool isActive(int idx) const { return idx >= 0 && idx < int(cells.size()) && cells[idx].active; }
};

// Marks and numbers the cells of the words, in the order of the level file. Cells of a word
// that would fall off the board are skipped.
Board buildBoard(const std::vector<WordPlacement>& words, int columns = kColumns, int rows = kRows);

// The board indices of a word's cells from its start, in reading order (off-board ones dropped).
std::vector<int> wordCells(const Board& board, const WordPlacement& word);
// The words (their indices) that run through a cell: at most one across and one down.
std::vector<int> wordsThrough(const std::vector<WordPlacement>& words, int row, int column);

// Chest: the word and the letter within it that carry the chest letter.
struct ChestChoice {
    int word = -1;
    int letter = 0;
};

// True when some letter of some word lies on a cell without a number.
bool hasLegalChestCell(const Board& board, const std::vector<WordPlacement>& words);
// Draws word = rand(0, words − 1), letter = rand(0, size − 1) until the letter's cell carries no
// badge. A level with no such cell has no chest (word −1), so the draw never spins; after many
// unlucky draws the first legal cell in word order is taken.
ChestChoice chooseChest(const Board& board, const std::vector<WordPlacement>& words,
                        const std::function<int(int lo, int hi)>& randomInt);
// The board index of the chest cell, −1 when the choice is off the level.
int chestCell(const Board& board, const std::vector<WordPlacement>& words, const ChestChoice& choice);

// Start of a tile's fly-in (and target of its fly-out): 2 to 2.5 cell sizes outward from its
// place, away from the board's centre. u, v uniform in [0, 1).
eng::Vec2 outOfViewPosition(eng::Vec2 original, float layerCentreX, float halfBoardHeight, double u, double v,
                            float cellW = kCellSize, float cellH = kCellSize);

// Fly-in of one tile: travel time t and the extra delay e before it (the move lasts t + e).
struct FlyIn {
    float travel = 0;
    float extraDelay = 0;
};
FlyIn flyInTiming(float distance, float cellWidth = kCellSize);

// Fly-out rings from the outside in: each ring lists (row, column) pairs.
std::vector<std::vector<std::pair<int, int>>> exitRings(int rows = kRows, int columns = kColumns);
// Start delay of ring j: j/30 s, plus 0.05 s from ring 2 on.
float exitRingDelay(int ring);
// Fly-out travel time of a tile over that distance.
float exitTravelTime(float distance, float cellWidth = kCellSize);

// A speech bubble whose tail points at a word. The art's tail hangs from the bubble's bottom
// edge, tailInset from its left edge; mirroring the sprite moves it to the right (flipX) or to the
// top edge (flipY). All lengths in one coordinate space (the board's).
struct BubbleRequest {
    float width = 0, height = 0, tailInset = 0;
    float preferredTailX = 0;                                 // where the tail should point
    float spanMinX = 0, spanMaxX = 0;                         // the tail must stay over the word
    float centreY = 0;                                        // wanted centre (bubble above the word)
    float anchorY = 0;                                        // centre of the cell pointed at
    float screenMinX = 0, screenMaxX = 0, screenMinY = 0, screenMaxY = 0, margin = 0;
};
struct BubblePlacement {
    float x = 0, y = 0;  // centre
    bool flipX = false, flipY = false;
    float tailX = 0;
};
// Inside the screen (less the margin) whenever it fits, the tail over the word's span: mirrored
// sideways when the bubble cannot reach the word otherwise, turned under the word when it would
// leave the top of the screen.
BubblePlacement placeBubble(const BubbleRequest& r);

}  // namespace GridRules

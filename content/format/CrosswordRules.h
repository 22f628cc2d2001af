// CrosswordRules.h: the rules of a crossword board as plain functions over word placements.
#pragma once
#include <string>
#include <vector>

#include "content/format/LevelFile.h"

namespace content {

// One answer on the board: its letters (no spaces) from a 0-based first cell.
struct WordPlacement {
    std::string letters;
    int row = 0;
    int column = 0;
    bool across = true;
};

struct BoardFault {
    int word = -1;  // index of the word the fault is about, -1 when it concerns the board
    std::string message;
};

// Every rule the game's board logic relies on: words inside the board, consistent letters at
// crossings, every run of two or more letters exactly one word in that direction (so no
// touching letters and no run without a word start), every word crossing another, all words
// connected. Empty when the board is sound.
std::vector<BoardFault> checkBoard(const std::vector<WordPlacement>& words,
                                   int columns = kBoardColumns, int rows = kBoardRows);

// Crossword numbers in reading order (row by row, left to right) of the words' first cells;
// a cell that starts both an across and a down word gives both the same number.
std::vector<int> crosswordNumbers(const std::vector<WordPlacement>& words);

// Placements of a built level (rows and columns counted from 1 in the file).
std::vector<WordPlacement> placementsOf(const Level& level);

// The letters of the board, row by row ('.' for an empty cell), for pictures and messages.
std::vector<std::string> boardLetters(const std::vector<WordPlacement>& words,
                                      int columns = kBoardColumns, int rows = kBoardRows);

}  // namespace content

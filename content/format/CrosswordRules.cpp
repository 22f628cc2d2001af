// CrosswordRules.cpp: board checks and numbering.
#include "content/format/CrosswordRules.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace content {

namespace {

// Checks, numbers and draws crossword boards from zero-based word placements. checkBoard works in
// passes over one grid: it lays the words down, scans rows and columns for runs of letters, then
// joins crossing words into groups. The later passes rely on the owners recorded by the first, and
// faults are collected rather than stopping the check. placementsOf converts a level into the form
// the other functions take. Messages count cells from 1, so row 0, column 4 reads "row 1 column
// 5".
std::string cellName(int row, int column) {
    return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
}

// A zero letter marks an empty cell and -1 a missing owner. A cell with both owners set is a
// crossing.
struct Cell {
    char letter = 0;
    int across = -1;  // the across word through this cell
    int down = -1;
};

// Union-find lookup that shortens the path as it climbs, pointing each visited entry at its
// grandparent. With 0 under 1 and 1 under 2, findRoot(0) returns 2 and leaves 0 directly under 2.
int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

std::vector<BoardFault> checkBoard(const std::vector<WordPlacement>& words, int columns, int rows) {
    std::vector<BoardFault> faults;
    auto fault = [&](int word, std::string msg) { faults.push_back({word, std::move(msg)}); };
    std::vector<Cell> grid(static_cast<size_t>(columns * rows));
    auto at = [&](int r, int c) -> Cell& { return grid[static_cast<size_t>(r * columns + c)]; };
    // Words rejected by the early tests stay false here; they never touch the grid and are left
    // out of the crossing checks.
    std::vector<bool> placed(words.size(), false);

    for (size_t i = 0; i < words.size(); ++i) {
        const WordPlacement& w = words[i];
        const int n = static_cast<int>(w.letters.size());
        const int wi = static_cast<int>(i);
        if (n < 2) { fault(wi, "has fewer than two letters"); continue; }
        if (!std::all_of(w.letters.begin(), w.letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            fault(wi, "has characters other than A-Z"); continue;
        }
        if (w.row < 0 || w.row >= rows || w.column < 0 || w.column >= columns) {
            fault(wi, "starts outside the " + std::to_string(columns) + " x " + std::to_string(rows) + " board");
            continue;
        }
        // The start is already known to be on the board, so testing the last cell is enough to
        // keep every grid access in range. Five letters across from column 8 end at column 12; on
        // a board 10 wide only 2 fit.
        const int endRow = w.across ? w.row : w.row + n - 1;
        const int endCol = w.across ? w.column + n - 1 : w.column;
        if (endRow >= rows || endCol >= columns) {
            fault(wi, std::string("is too long: ") + std::to_string(n) + " letters " + (w.across ? "across" : "down") +
                          " from " + cellName(w.row, w.column) + " run off the board (at most " +
                          std::to_string(w.across ? columns - w.column : rows - w.row) + " fit)");
            continue;
        }
        placed[i] = true;
        for (int k = 0; k < n; ++k) {
            const int r = w.across ? w.row : w.row + k, c = w.across ? w.column + k : w.column;
            Cell& cell = at(r, c);
            if (cell.letter && cell.letter != w.letters[k]) {
                const int other = cell.across >= 0 ? cell.across : cell.down;
                fault(wi, std::string("puts '") + w.letters[k] + "' at " + cellName(r, c) + " where word " +
                              std::to_string(other) + " has '" + cell.letter + "'");
            }
            // The slot for this word's direction. The first word to claim it keeps it, so placing
            // the same three-letter word twice reports three overlaps, all against the second.
            int& owner = w.across ? cell.across : cell.down;
            if (owner >= 0) {
                fault(wi, "overlaps word " + std::to_string(owner) + " in the same direction at " + cellName(r, c));
            } else {
                owner = wi;
            }
            // On a conflict the earlier letter stays, and the run scan below reads that one.
            if (!cell.letter) cell.letter = w.letters[k];
        }
    }

    // Every maximal run of two or more letters must be exactly one word of that direction.
    for (int dir = 0; dir < 2; ++dir) {
        const bool across = dir == 0;
        const int lines = across ? rows : columns, len = across ? columns : rows;
        for (int line = 0; line < lines; ++line) {
            int k = 0;
            while (k < len) {
                // Swaps the coordinates for the second direction, so one scan serves both rows and
                // columns.
                auto cellAt = [&](int pos) -> Cell& { return across ? at(line, pos) : at(pos, line); };
                if (!cellAt(k).letter) { ++k; continue; }
                int end = k;
                while (end + 1 < len && cellAt(end + 1).letter) ++end;
                if (end > k) {
                    // Distinct words of this direction in the run, in order of appearance. CAT at
                    // columns 0-2 and DOG at 3-5 of one row form the run CATDOG with two entries,
                    // and the fault goes to DOG.
                    std::vector<int> inRun;
                    std::string text;
                    for (int p = k; p <= end; ++p) {
                        const Cell& cell = cellAt(p);
                        text += cell.letter;
                        const int owner = across ? cell.across : cell.down;
                        if (owner >= 0 && std::find(inRun.begin(), inRun.end(), owner) == inRun.end())
                            inRun.push_back(owner);
                    }
                    const int r0 = across ? line : k, c0 = across ? k : line;
                    const std::string where = std::string(across ? "across" : "down") + " run '" + text + "' from " +
                                              cellName(r0, c0);
                    // No word runs this way, so the letters come from words of the other direction
                    // lying side by side. The first cell therefore has an owner in that direction,
                    // which takes the blame.
                    if (inRun.empty()) {
                        const Cell& first = cellAt(k);
                        fault(across ? first.down : first.across,
                              "touching letters: the " + where + " has no " + (across ? "across" : "down") +
                                  " word starting at its first cell");
                    } else if (inRun.size() > 1) {
                        fault(inRun[1], "touching letters: touches word " + std::to_string(inRun[0]) + " in the " + where);
                    } else {
                        const WordPlacement& w = words[static_cast<size_t>(inRun[0])];
                        const int start = across ? w.column : w.row;
                        const int wend = start + static_cast<int>(w.letters.size()) - 1;
                        // One word, but a neighbouring letter may stretch the run. A word at
                        // columns 2-4 with a stray letter at 5 has wend 4 against end 5; a stray
                        // letter at 1 makes start differ from k instead.
                        if (start != k || wend != end)
                            fault(inRun[0], "touching letters: the " + where + " is longer than the word, so the run " +
                                                (start != k ? "has no word start at its first cell" : "continues past its end"));
                    }
                }
                // The cell at end + 1 is empty or off the board, so no run is examined twice.
                k = end + 1;
            }
        }
    }

    // Crossings and connectivity.
    std::vector<int> parent(words.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> crosses(words.size(), false);
    for (const Cell& cell : grid) {
        if (cell.across >= 0 && cell.down >= 0) {
            crosses[static_cast<size_t>(cell.across)] = crosses[static_cast<size_t>(cell.down)] = true;
            // Each crossing merges the groups of its two words, so words linked through a chain of
            // crossings end up with one root.
            parent[static_cast<size_t>(findRoot(parent, cell.across))] = findRoot(parent, cell.down);
        }
    }
    // A single word has nothing to cross and is exempt from both checks.
    if (words.size() > 1) {
        for (size_t i = 0; i < words.size(); ++i)
            if (placed[i] && !crosses[i]) fault(static_cast<int>(i), "crosses no other word");
        int root = -1;
        for (size_t i = 0; i < words.size(); ++i) {
            // Words without a crossing were reported just above and are skipped to avoid a second
            // fault.
            if (!placed[i] || !crosses[i]) continue;
            const int ri = findRoot(parent, static_cast<int>(i));
            // The first crossing word's group becomes the reference. With words 0 and 1 joined and
            // 2 and 3 joined apart from them, 2 and 3 are both reported.
            if (root < 0) root = ri;
            else if (ri != root) fault(static_cast<int>(i), "is not connected to the rest of the crossword");
        }
    }
    return faults;
}

std::vector<int> crosswordNumbers(const std::vector<WordPlacement>& words) {
    std::map<std::pair<int, int>, int> starts;  // ordered by row, then column
    // Only collects the distinct first cells; numbers can be given out once all are known and
    // sorted. Starts (0,3), (0,0), (2,0) get 2, 1, 3, returned in the order of the input words.
    for (const auto& w : words) starts[{w.row, w.column}] = 0;
    int next = 1;
    for (auto& [cell, number] : starts) number = next++;
    std::vector<int> out;
    out.reserve(words.size());
    for (const auto& w : words) out.push_back(starts[{w.row, w.column}]);
    return out;
}

std::vector<WordPlacement> placementsOf(const Level& level) {
    std::vector<WordPlacement> out;
    out.reserve(level.size());
    // Level files count from 1 and placements from 0, hence the subtraction.
    for (const auto& w : level) out.push_back({w.letters(), w.row - 1, w.column - 1, w.isAcross()});
    return out;
}

std::vector<std::string> boardLetters(const std::vector<WordPlacement>& words, int columns, int rows) {
    std::vector<std::string> out(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
    for (const auto& w : words)
        for (size_t k = 0; k < w.letters.size(); ++k) {
            const int r = w.across ? w.row : w.row + static_cast<int>(k);
            const int c = w.across ? w.column + static_cast<int>(k) : w.column;
            // Cells off the board are dropped, so placements that checkBoard rejects can still be
            // drawn. Where letters conflict, the later word shows, unlike in checkBoard.
            if (r >= 0 && r < rows && c >= 0 && c < columns) out[static_cast<size_t>(r)][static_cast<size_t>(c)] = w.letters[k];
        }
    return out;
}

}  // namespace content

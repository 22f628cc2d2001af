// GridRules.cpp: board geometry, words on the board, tile timings and the chest-cell choice.
#include "play/GridRules.h"

#include <algorithm>

namespace GridRules {

// The width left over by the cells is split into equal gaps, one more than there are columns, and
// the same gap separates the rows. Ten cells of 60 in a width of 710 would leave 110 / 11 = 10.
BoardGeometry boardGeometry(float visibleW, float visibleH, float topBar, int screenType) {
    BoardGeometry g;
    g.gap = (visibleW - kColumns * kCellSize) / (kColumns + 1);
    g.width = visibleW;
    g.boardHeight = kRows * kCellSize + (kRows + 1) * g.gap;
    if (screenType == 0 || screenType == 1) {
        // Fill the band between the bottom reserve and the top bar exactly.
        const float reserve = screenType == 0 ? 0.0f : 100.0f;
        g.scale = (visibleH - topBar - reserve) / g.boardHeight;
        // Centres the unscaled board in the band, which fits scaling about its middle. With
        // visibleH 1000, topBar 100, reserve 100 and a board of 700, the scale is 800 / 700 and y
        // is 150, so the middle lies at 500.
        g.position = eng::Vec2(0, (reserve + visibleH - topBar - g.boardHeight) / 2);
    } else {
        g.scale = 1;
        g.position = eng::Vec2(0, visibleH - topBar - g.boardHeight);
    }
    return g;
}

// Row 0 is the top row while y grows upwards, so rows are subtracted from the board height. With
// gap 10 and cells of 60, row 0, column 0 is centred at x 40 and 40 below the top.
eng::Vec2 cellOriginalPosition(int row, int column, float gap, float boardHeight) {
    return {gap + (kCellSize + gap) * column + kCellSize / 2,
            boardHeight - (gap + kCellSize) * row - kCellSize / 2 - gap};
}

std::vector<int> wordsThrough(const std::vector<WordPlacement>& words, int row, int column) {
    std::vector<int> out;
    for (size_t i = 0; i < words.size(); ++i) {
        const WordPlacement& w = words[i];
        // Orientation 1 runs along the columns, any other value down the rows. An across word at
        // row 2, column 3 with size 4 covers columns 3 to 6, so column 5 is letter 2.
        const int along = w.orientation == 1 ? column - w.column : row - w.row;
        const bool inLine = w.orientation == 1 ? row == w.row : column == w.column;
        if (inLine && along >= 0 && along < w.size) out.push_back(static_cast<int>(i));
    }
    return out;
}

// Letters that fall off the board are left out, so the list can be shorter than the word and its
// indices need not be letter numbers; letterCell() keeps that link.
std::vector<int> wordCells(const Board& board, const WordPlacement& word) {
    std::vector<int> out;
    for (int i = 0; i < word.size; ++i) {
        int r = word.row + (word.orientation == 1 ? 0 : i);
        int c = word.column + (word.orientation == 1 ? i : 0);
        if (board.inside(r, c)) out.push_back(board.index(r, c));
    }
    return out;
}

Board buildBoard(const std::vector<WordPlacement>& words, int columns, int rows) {
    Board b;
    b.columns = columns;
    b.rows = rows;
    b.cells.assign(size_t(columns * rows), BoardCell{});
    for (size_t i = 0; i < words.size(); ++i) {
        const WordPlacement& w = words[i];
        if (b.inside(w.row, w.column)) {
            BoardCell& s = b.cells[b.index(w.row, w.column)];
            const bool hadBadge = s.acrossBadge || s.downBadge;
            bool& badge = w.orientation == 1 ? s.acrossBadge : s.downBadge;
            // The first word listed for a start and direction keeps it. When an across and a down
            // word share the start, badgeTag stays that of the earlier one.
            if (!badge) {
                (w.orientation == 1 ? s.acrossWord : s.downWord) = int(i);
                badge = true;
                if (!hadBadge) s.badgeTag = w.tag;
            }
        }
        for (int idx : wordCells(b, w)) b.cells[idx].active = true;
    }
    return b;
}

namespace {

bool numbered(const BoardCell& c) { return c.acrossBadge || c.downBadge; }

int letterCell(const Board& board, const WordPlacement& w, int letter) {
    int r = w.row + (w.orientation == 1 ? 0 : letter);
    int c = w.column + (w.orientation == 1 ? letter : 0);
    return board.inside(r, c) ? board.index(r, c) : -1;
}

}  // namespace

bool hasLegalChestCell(const Board& board, const std::vector<WordPlacement>& words) {
    for (const WordPlacement& w : words)
        for (int idx : wordCells(board, w))
            if (!numbered(board.cells[idx])) return true;
    return false;
}

int chestCell(const Board& board, const std::vector<WordPlacement>& words, const ChestChoice& choice) {
    if (choice.word < 0 || choice.word >= int(words.size())) return -1;
    const WordPlacement& w = words[choice.word];
    if (choice.letter < 0 || choice.letter >= w.size) return -1;
    return letterCell(board, w, choice.letter);
}

// Draws a word, then a letter in it, until the cell is on the board and no word starts there. An
// empty word draws letter 0, which chestCell() refuses. The legality check comes first, since the
// draws would otherwise run to their limit in vain.
ChestChoice chooseChest(const Board& board, const std::vector<WordPlacement>& words,
                        const std::function<int(int lo, int hi)>& randomInt) {
    if (!hasLegalChestCell(board, words)) return {};
    // Enough draws that giving up is practically never reached while one legal cell exists.
    constexpr int kMaxDraws = 100000;
    for (int n = 0; n < kMaxDraws; ++n) {
        ChestChoice c;
        c.word = randomInt(0, int(words.size()) - 1);
        c.letter = randomInt(0, std::max(0, words[c.word].size - 1));
        int idx = chestCell(board, words, c);
        if (idx >= 0 && !numbered(board.cells[idx])) return c;
    }
    for (size_t i = 0; i < words.size(); ++i)
        for (int k = 0; k < words[i].size; ++k) {
            int idx = letterCell(board, words[i], k);
            if (idx >= 0 && !numbered(board.cells[idx])) return {int(i), k};
        }
    return {};
}

// Pushes a cell outward from the middle, by 2 to 2.5 cells on each axis for u and v from 0 to 1. A
// cell exactly on a centre line goes left or down.
eng::Vec2 outOfViewPosition(eng::Vec2 original, float layerCentreX, float halfBoardHeight, double u, double v,
                            float cellW, float cellH) {
    const float dx = 2 * cellW + 0.5f * cellW * float(u);
    const float dy = 2 * cellH + 0.5f * cellH * float(v);
    return {original.x > layerCentreX ? original.x + dx : original.x - dx,
            original.y > halfBoardHeight ? original.y + dy : original.y - dy};
}

FlyIn flyInTiming(float distance, float cellWidth) {
    FlyIn f;
    // Travel takes 0.03 seconds for each cell width: 12 cells take 0.36, which is above the 0.35
    // step and adds 0.04.
    f.travel = distance * 0.03f / cellWidth;
    const float t = f.travel;
    f.extraDelay = t > 0.4f ? 0.05f : t > 0.35f ? 0.04f : t > 0.3f ? 0.03f : t > 0.25f ? 0.02f : 0.0f;
    return f;
}

std::vector<std::vector<std::pair<int, int>>> exitRings(int rows, int columns) {
    std::vector<std::vector<std::pair<int, int>>> rings;
    // Goes from the border inwards; 5 rows give 3 rings. In the last ring of an odd row count the
    // top and bottom row are the same, and add() drops the repeats.
    for (int j = 0; 2 * j < rows; ++j) {
        std::vector<std::pair<int, int>> ring;
        auto add = [&](int r, int c) {
            if (r < 0 || r >= rows || c < 0 || c >= columns) return;
            for (auto& p : ring)
                if (p.first == r && p.second == c) return;
            ring.emplace_back(r, c);
        };
        for (int c = j; c <= columns - 1 - j; ++c) {
            add(j, c);
            add(rows - 1 - j, c);
        }
        for (int r = j + 1; r <= rows - 2 - j; ++r) {
            add(r, j);
            add(r, columns - 1 - j);
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

float exitRingDelay(int ring) { return float(ring) / 30.0f + (ring >= 2 ? 0.05f : 0.0f); }

float exitTravelTime(float distance, float cellWidth) { return distance * (1.0f / 60.0f) / (cellWidth * 0.25f); }

BubblePlacement placeBubble(const BubbleRequest& r) {
    BubblePlacement out;
    const float lo = r.screenMinX + r.margin, hi = r.screenMaxX - r.margin;
    // Tail positions the bubble allows while staying on screen, unmirrored and mirrored.
    const float reach[2][2] = {{lo + r.tailInset, hi - r.width + r.tailInset}, {lo + r.width - r.tailInset, hi - r.tailInset}};
    bool placed = false;
    // The unmirrored side is tried first and wins if some tail position fits the span. Screen 0 to
    // 400, margin 10, width 200, inset 30: it reaches 40 to 220, mirrored 180 to 360. A span of
    // 280 to 320 therefore needs mirroring; a preferred tail at 300 puts left at 130 and x at 230.
    for (int mirrored = 0; mirrored < 2 && !placed; ++mirrored) {
        const float a = std::max(reach[mirrored][0], r.spanMinX), b = std::min(reach[mirrored][1], r.spanMaxX);
        if (a > b) continue;
        out.tailX = std::clamp(r.preferredTailX, a, b);
        out.flipX = mirrored == 1;
        placed = true;
    }
    float left;
    if (placed) {
        left = out.flipX ? out.tailX - (r.width - r.tailInset) : out.tailX - r.tailInset;
    } else {
        // Too narrow a screen for both: the screen wins.
        left = std::clamp(r.preferredTailX - r.tailInset, lo, std::max(lo, hi - r.width));
        // Derived from the clamped left edge, so the tail stays attached to the bubble even where
        // it no longer meets the span.
        out.tailX = left + r.tailInset;
    }
    out.x = left + r.width / 2;

    out.y = r.centreY;
    if (out.y + r.height / 2 > r.screenMaxY - r.margin) {
        // Under the word's cell instead, mirrored about it so that the tail points up at it.
        out.y = 2 * r.anchorY - r.centreY;
        out.flipY = true;
    }
    const float bottom = r.screenMinY + r.margin, top = r.screenMaxY - r.margin;
    // The top is checked last, so a bubble taller than the free height keeps its top edge within
    // the margin.
    if (out.y - r.height / 2 < bottom) out.y = bottom + r.height / 2;
    if (out.y + r.height / 2 > top) out.y = top - r.height / 2;
    return out;
}

}  // namespace GridRules

// SwipeRules.cpp: swipe selection growth, fixing, the named word and the indicator choice.
#include "play/SwipeRules.h"

#include <algorithm>

namespace SwipeRules {

namespace {

// Turns finger positions over a board into a straight run of cells, and that run into a word
// index. growSelection takes one hit cell at a time, asks findNextPossibleCells or
// tutorialNeighbours what may follow the last cell, and at the second cell has selectPreviousCells
// fill the run behind the first. endSwipe then completes the run ahead through selectNextCells and
// looks for the start badge. The selection vector belongs to the caller and is changed in place,
// while the board and the solved flags are only read.
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Walks from idx by (dr, dc) while cells are active, calling add on each; stops at the first
// inactive cell or the board's edge.
template <class F>
void walk(const Board& b, int idx, int dr, int dc, F add) {
    // Row and column are stepped separately, not the index, so inside() ends the walk at a row's
    // edge instead of wrapping into the next row. The start cell itself is not passed to add.
    int r = b.rowOf(idx) + dr, c = b.columnOf(idx) + dc;
    while (b.inside(r, c) && b.cells[b.index(r, c)].active) {
        add(b.index(r, c));
        r += dr;
        c += dc;
    }
}

}  // namespace

// A cell with no active cell before it is its own run start. The active flag of idx is not looked
// at, so the functions here test it before they call.
int runStart(const Board& b, int idx, int orientation) {
    int r = b.rowOf(idx), c = b.columnOf(idx);
    const int dr = orientation == kDown ? -1 : 0, dc = orientation == kAcross ? -1 : 0;
    while (b.inside(r + dr, c + dc) && b.cells[b.index(r + dr, c + dc)].active) {
        r += dr;
        c += dc;
    }
    return b.index(r, c);
}

int runWord(const Board& b, int idx, int orientation) {
    const GridRules::BoardCell& s = b.cells[runStart(b, idx, orientation)];
    // Only the badge on the run's first cell counts; one further along the run is not considered.
    return orientation == kAcross ? (s.acrossBadge ? s.acrossWord : -1) : (s.downBadge ? s.downWord : -1);
}

bool isWordSolvedInSwipeDirection(const Board& b, const std::vector<bool>& solved, int idx, int orientation) {
    int w = runWord(b, idx, orientation);
    // An index past the end of solved also counts as closed, which keeps solved[w] in range.
    if (w < 0 || w >= int(solved.size())) return true;
    return solved[w];
}

std::vector<int> findNextPossibleCells(const Board& b, const std::vector<bool>& solved,
                                       const std::vector<int>& selection, int idx) {
    const int r = b.rowOf(idx), k = b.columnOf(idx);
    // With fewer than two cells selected all four directions are open; from two cells on, the
    // front cell and idx leave just one.
    bool right = true, left = true, down = true, up = true;
    if (selection.size() >= 2) {
        const int f = selection.front();
        const int fr = b.rowOf(f), fk = b.columnOf(f);
        // For example, front in column 2 and idx in column 4 leave only right open, while front in
        // column 6 leaves only left.
        if (fr == r) {
            down = up = false;
            right = fk < k;
            left = !right;
        } else if (fk == k) {
            right = left = false;
            down = fr < r;
            up = !down;
        }
    }
    std::vector<int> out;
    // Sideways steps are tested against the neighbour's across run and vertical steps against its
    // down run, so a crossing cell can be open one way and closed the other.
    auto tryCell = [&](bool open, int rr, int kk, int orientation) {
        if (!open || !b.inside(rr, kk)) return;
        int n = b.index(rr, kk);
        if (b.cells[n].active && !isWordSolvedInSwipeDirection(b, solved, n, orientation)) out.push_back(n);
    };
    tryCell(right, r, k + 1, kAcross);
    tryCell(left, r, k - 1, kAcross);
    tryCell(down, r + 1, k, kDown);
    tryCell(up, r - 1, k, kDown);
    return out;
}

// Neighbours go by list order, not board position. An idx outside the list gives an empty result,
// which growSelection takes as no step allowed.
std::vector<int> tutorialNeighbours(const std::vector<int>& cells, int idx) {
    std::vector<int> out;
    auto it = std::find(cells.begin(), cells.end(), idx);
    if (it == cells.end()) return out;
    if (it != cells.begin()) out.push_back(*(it - 1));
    if (it + 1 != cells.end()) out.push_back(*(it + 1));
    return out;
}

std::vector<int> selectPreviousCells(const Board& b, std::vector<int>& sel, int orientation) {
    std::vector<int> added;
    if (sel.empty()) return added;
    const int f = sel.front(), l = sel.back();
    int dr = 0, dc = 0;
    if (orientation == kAcross)
        dc = b.columnOf(f) < b.columnOf(l) ? -1 : 1;
    else
        dr = b.rowOf(f) < b.rowOf(l) ? -1 : 1;
    // Walks away from the last cell. In a run over columns 0 to 6, a selection 3,4 becomes
    // 0,1,2,3,4, and 4,3 becomes 6,5,4,3. The back stays the finger's cell, from which
    // growSelection continues.
    walk(b, f, dr, dc, [&](int n) {
        if (contains(sel, n)) return;
        sel.insert(sel.begin(), n);
        added.push_back(n);
    });
    return added;
}

std::vector<int> selectNextCells(const Board& b, std::vector<int>& sel, int orientation) {
    std::vector<int> added;
    if (sel.empty()) return added;
    const int f = sel.front(), l = sel.back();
    int dr = 0, dc = 0;
    bool append = true;
    if (orientation == kAcross) {
        append = b.columnOf(f) < b.columnOf(l);
        dc = append ? 1 : -1;
    } else {
        append = !(b.rowOf(f) >= b.rowOf(l));
        dr = append ? 1 : -1;
    }
    // A swipe left or up puts each new cell in front: 6,5,4,3 becomes 0,1,2,6,5,4,3. The run's
    // start is then first, where the scan in endSwipe meets it.
    walk(b, l, dr, dc, [&](int n) {
        if (contains(sel, n)) return;
        if (append)
            sel.push_back(n);
        else
            sel.insert(sel.begin(), n);
        added.push_back(n);
    });
    return added;
}

GrowResult growSelection(const Board& b, const std::vector<bool>& solved, std::vector<int>& sel, int hit,
                         const std::vector<int>* tutorialCells) {
    GrowResult res;
    if (hit < 0 || hit >= int(b.cells.size())) return res;
    if (sel.empty()) {
        if (tutorialCells && !contains(*tutorialCells, hit)) return res;
        if (!b.cells[hit].active) return res;
        std::vector<int> next = tutorialCells ? tutorialNeighbours(*tutorialCells, hit)
                                              : findNextPossibleCells(b, solved, sel, hit);
        // A cell with no open neighbour, such as one whose words are all solved, cannot begin a
        // selection.
        if (next.empty()) return res;
        sel.push_back(hit);
        res.added = hit;
    } else {
        // Moving back over selected cells changes nothing; a selection never shrinks here.
        if (contains(sel, hit)) return res;
        const int last = sel.back();
        std::vector<int> next = tutorialCells ? tutorialNeighbours(*tutorialCells, last)
                                              : findNextPossibleCells(b, solved, sel, last);
        // Only a direct successor of the last cell is taken, so a hit that jumps over a cell is
        // ignored.
        if (!contains(next, hit) || !b.cells[hit].active) return res;
        sel.push_back(hit);
        res.added = hit;
    }
    // Rejected hits have returned above, so this runs just once per swipe, when the second cell
    // fixes the direction.
    if (sel.size() == 2) {
        const int f = sel[0], s = sel[1];
        if (b.rowOf(f) == b.rowOf(s))
            res.filled = selectPreviousCells(b, sel, kAcross);
        else if (b.columnOf(f) == b.columnOf(s))
            res.filled = selectPreviousCells(b, sel, kDown);
    }
    return res;
}

SwipeEnd endSwipe(const Board& b, std::vector<int>& sel) {
    SwipeEnd end;
    if (sel.size() < 2) return end;
    if (b.rowOf(sel.front()) == b.rowOf(sel.back())) {
        end.orientation = kAcross;
        end.filled = selectNextCells(b, sel, kAcross);
        // The first badge in selection order names the word; without one, word stays −1 although
        // the orientation is set.
        for (int n : sel)
            if (b.cells[n].acrossBadge) {
                end.word = b.cells[n].acrossWord;
                break;
            }
    } else {
        end.orientation = kDown;
        end.filled = selectNextCells(b, sel, kDown);
        for (int n : sel)
            if (b.cells[n].downBadge) {
                end.word = b.cells[n].downWord;
                break;
            }
    }
    return end;
}

int hapticLevel(int n) { return n <= 3 ? 1 : n <= 5 ? 2 : 3; }

IndicatorChoice indicatorFor(const Board& b, const std::vector<bool>& solved, int idx) {
    IndicatorChoice ch;
    if (idx < 0 || idx >= int(b.cells.size()) || !b.cells[idx].active) return ch;
    const int a = runStart(b, idx, kAcross), d = runStart(b, idx, kDown);
    ch.acrossCell = a;
    ch.downCell = d;
    bool acrossCand = false, downCand = false;
    if (b.cells[a].acrossBadge) {
        ch.acrossWord = b.cells[a].acrossWord;
        // The range test must come before solved is indexed; a word outside it is remembered but
        // not offered.
        acrossCand = ch.acrossWord >= 0 && ch.acrossWord < int(solved.size()) && !solved[ch.acrossWord];
    }
    if (b.cells[d].downBadge) {
        ch.downWord = b.cells[d].downWord;
        downCand = ch.downWord >= 0 && ch.downWord < int(solved.size()) && !solved[ch.downWord];
    }
    if (acrossCand && downCand) {
        // With both words open, a tap on the first cell of just one run shows that direction
        // alone. A tap on the start of both, or of neither, shows both.
        if (idx == a && idx != d)
            ch.across = true;
        else if (idx == d && idx != a)
            ch.down = true;
        else
            ch.across = ch.down = true;
    } else {
        ch.across = acrossCand;
        ch.down = downCand;
    }
    return ch;
}

}  // namespace SwipeRules

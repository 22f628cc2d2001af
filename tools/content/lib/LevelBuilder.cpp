// LevelBuilder.cpp: seeded backtracking search for crossword layouts.
#include "tools/content/lib/LevelBuilder.h"

#include <algorithm>
#include <random>
#include <unordered_set>

namespace content {

namespace {

// Fits the words of a request onto one grid by randomised backtracking. The search first refuses
// words that are too short or too long, then in each attempt puts down one long word and lets a
// recursive step add crossing words, taking back each move that leads nowhere. The grid, the list
// of placements and its flags change together when a word is placed or taken back, so a move must
// be undone before its sibling is tried. Counts gathered along the way survive the restarts and
// feed the failure message, after which the search may run again on requests with one word left
// out.
struct Cell {
    char letter = 0;
    // Index of the word running through the cell in each direction, or -1. A crossing holds both,
    // and the letter may go only when both are -1 again.
    int across = -1;
    int down = -1;
};

// One start square and direction for a word; places with a higher score are tried earlier.
struct Candidate {
    int row, column;
    bool across;
    int score;
};

class Search {
public:
    explicit Search(const LayoutRequest& req)
        : req_(req), cols_(req.columns), rows_(req.rows), grid_(static_cast<size_t>(req.columns * req.rows)),
          placed_(req.words.size()), isPlaced_(req.words.size(), false), blame_(req.words.size(), 0) {}

    Direction directionOf(size_t i) const {
        return i < req_.directions.size() ? req_.directions[i] : Direction::Any;
    }

    // Number of crossings when the word fits there, or -1.
    int fits(size_t wi, int r, int c, bool across, bool first) const {
        const std::string& w = req_.words[wi];
        const int n = static_cast<int>(w.size());
        const int dr = across ? 0 : 1, dc = across ? 1 : 0;
        // The last letter must still be on the board: with 8 columns, a 5-letter across word can
        // start no further right than column 3, as 3 + 4 = 7.
        if (r < 0 || c < 0 || r + dr * (n - 1) >= rows_ || c + dc * (n - 1) >= cols_) return -1;
        // The squares just before and just after the word must be empty, or it would run on into
        // letters that are not its own. Squares off the board read as empty, so a word may touch
        // the edge.
        if (letterAt(r - dr, c - dc) || letterAt(r + dr * n, c + dc * n)) return -1;
        int crossings = 0;
        for (int k = 0; k < n; ++k) {
            const int rr = r + dr * k, cc = c + dc * k;
            const Cell& cell = at(rr, cc);
            // An occupied cell needs no side check: its side neighbours belong to the word being
            // crossed.
            if (cell.letter) {
                if (cell.letter != w[static_cast<size_t>(k)]) return -1;
                // Even with matching letters, a second word in the same direction would overlap
                // the first along one line.
                if ((across ? cell.across : cell.down) >= 0) return -1;
                ++crossings;
            } else if (letterAt(rr - dc, cc - dr) || letterAt(rr + dc, cc + dr)) {
                return -1;  // a side neighbour would make an unnamed run
            }
        }
        // After the first word each new one must cross something, which keeps the layout in one
        // connected piece.
        if (!first && crossings == 0) return -1;
        return crossings;
    }

    std::vector<Candidate> candidates(size_t wi, bool first) {
        std::vector<Candidate> out;
        const Direction d = directionOf(wi);
        for (int dir = 0; dir < 2; ++dir) {
            const bool across = dir == 0;
            if ((d == Direction::Across && !across) || (d == Direction::Down && across)) continue;
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < cols_; ++c) {
                    const int x = fits(wi, r, c, across, first);
                    if (x < 0) continue;
                    // A crossing is worth 8 and the random part is 0 to 7, so chance only orders
                    // places with equal crossings: one crossing scores 8 to 15, two score 16 to
                    // 23. Each accepted place draws one random number, so a change in the scan
                    // order changes the layout a seed gives.
                    out.push_back({r, c, across, x * 8 + static_cast<int>(rng_() % 8)});
                }
        }
        std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        return out;
    }

    // Expects a place that fits() accepted. At a crossing the letter is written again with the
    // same value, and only this word's direction is claimed.
    void place(size_t wi, const Candidate& cand) {
        const std::string& w = req_.words[wi];
        for (size_t k = 0; k < w.size(); ++k) {
            Cell& cell = at(cand.across ? cand.row : cand.row + static_cast<int>(k),
                            cand.across ? cand.column + static_cast<int>(k) : cand.column);
            cell.letter = w[k];
            (cand.across ? cell.across : cell.down) = static_cast<int>(wi);
        }
        placed_[wi] = {w, cand.row, cand.column, cand.across};
        isPlaced_[wi] = true;
    }

    // Finds the cells through the placement stored by place(), so that entry must still be the
    // word's current one.
    void unplace(size_t wi) {
        const WordPlacement& p = placed_[wi];
        for (size_t k = 0; k < p.letters.size(); ++k) {
            Cell& cell = at(p.across ? p.row : p.row + static_cast<int>(k),
                            p.across ? p.column + static_cast<int>(k) : p.column);
            (p.across ? cell.across : cell.down) = -1;
            // A letter shared with a crossing word stays until that word is taken back too.
            if (cell.across < 0 && cell.down < 0) cell.letter = 0;
        }
        isPlaced_[wi] = false;
    }

    uint64_t moveKey(size_t wi, const Candidate& c) const {
        // Packs word, row, column and direction into one number before mixing the bits. Word 1 at
        // row 2, column 3, across gives (1 * 131 + 2) * 131 + 3 * 2 + 1 = 17430, to which the
        // constant is added.
        uint64_t x = (static_cast<uint64_t>(wi) * 131 + static_cast<uint64_t>(c.row)) * 131 +
                     static_cast<uint64_t>(c.column) * 2 + (c.across ? 1 : 0) + 0x9E3779B97F4A7C15ull;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return x;
    }

    // Branches over (word, place) pairs: the word that must cross the board next is not
    // known, so several words are tried, the most constrained first. Boards already seen
    // (the same words in the same places, reached in another order) are not searched again.
    bool dfs(size_t count) {
        if (count == req_.words.size()) return true;
        // Counts the boards entered in this attempt; once over the budget, the calls unwind and
        // run() restarts.
        if (++nodes_ > req_.nodesPerAttempt) return false;
        if (!seen_.insert(hash_).second) return false;
        std::vector<std::pair<size_t, std::vector<Candidate>>> options;
        for (size_t oi = 0; oi < order_.size(); ++oi) {
            const size_t wi = order_[oi];
            if (isPlaced_[wi]) continue;
            auto cands = candidates(wi, false);
            // A word without a place now is merely left out, since a later word may give it
            // something to cross.
            if (!cands.empty()) options.emplace_back(wi, std::move(cands));
        }
        if (options.empty()) {
            // No remaining word fits, so each of them gets a share of the blame.
            for (size_t wi = 0; wi < isPlaced_.size(); ++wi)
                if (!isPlaced_[wi]) ++blame_[wi];
            return false;
        }
        // Words with equally many places keep the shuffled order of this attempt.
        std::stable_sort(options.begin(), options.end(),
                         [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
        std::vector<std::pair<size_t, Candidate>> moves;
        const size_t limit = static_cast<size_t>(req_.branching);
        // Takes the best place of each word before the second best of any. For words with 1, 2 and
        // 5 places and a limit of 6, the rounds add 3, 2 and 1 moves.
        for (size_t round = 0; moves.size() < limit; ++round) {
            bool any = false;
            for (const auto& [wi, cands] : options) {
                if (round >= cands.size() || moves.size() >= limit) continue;
                moves.emplace_back(wi, cands[round]);
                any = true;
            }
            if (!any) break;
        }
        for (const auto& [wi, cand] : moves) {
            place(wi, cand);
            hash_ ^= moveKey(wi, cand);
            bestPartial_ = std::max(bestPartial_, count + 1);
            // On success nothing is undone, so placed_ still holds the full layout for run() to
            // copy.
            if (dfs(count + 1)) return true;
            // A second xor with the same key cancels the first, bringing back the parent's hash.
            // As xor ignores order, the same set of moves gives the same hash whichever came
            // first.
            hash_ ^= moveKey(wi, cand);
            unplace(wi);
            if (nodes_ > req_.nodesPerAttempt) return false;
        }
        return false;
    }

    LayoutResult run() {
        LayoutResult result;
        const size_t n = req_.words.size();
        for (size_t i = 0; i < n; ++i) {
            const std::string& w = req_.words[i];
            const Direction d = directionOf(i);
            const int room = d == Direction::Across ? cols_ : std::max(cols_, rows_);
            if (w.size() < 2 || static_cast<int>(w.size()) > room) {
                result.blockingWord = static_cast<int>(i);
                result.failure = "word " + std::to_string(i) + " '" + w + "' has " + std::to_string(w.size()) +
                                 " letters; the board takes 2 to " + std::to_string(room) +
                                 (d == Direction::Across ? " across" : "");
                return result;
            }
        }
        // No words count as a success. The code below relies on n > 0, for the modulo and for the
        // blame list.
        if (n == 0) return result.ok = true, result;
        // Seeded once for the whole run: attempts differ because they continue one random
        // sequence, yet the run can be repeated.
        rng_.seed(req_.seed);
        for (int attempt = 0; attempt < req_.attempts; ++attempt) {
            order_.resize(n);
            for (size_t i = 0; i < n; ++i) order_[i] = i;
            // A Fisher-Yates shuffle written out by hand; the standard does not fix how
            // std::shuffle draws its numbers, so results could differ between libraries.
            for (size_t i = n; i > 1; --i) std::swap(order_[i - 1], order_[rng_() % i]);
            // Start from a long word (the first attempts from the longest ones).
            std::vector<size_t> byLength = order_;
            std::stable_sort(byLength.begin(), byLength.end(),
                             [&](size_t a, size_t b) { return req_.words[a].size() > req_.words[b].size(); });
            // Cycles through up to four of the longest words: with 10 words, attempts 0 to 3 take
            // the longest to the fourth longest and attempt 4 the longest again.
            const size_t first = byLength[static_cast<size_t>(attempt) % std::min<size_t>(n, 4)];
            auto starts = candidates(first, true);
            if (starts.empty()) continue;
            for (size_t i = starts.size(); i > 1; --i) std::swap(starts[i - 1], starts[rng_() % i]);
            nodes_ = 0;
            // Boards marked in an attempt that ran out of budget may not have been searched to the
            // end, so the marks must not carry over.
            seen_.clear();
            hash_ = moveKey(first, starts[0]);
            place(first, starts[0]);
            if (dfs(1)) {
                result.ok = true;
                result.placements = placed_;
                return result;
            }
            // A failed dfs() has undone its own moves, so only the start word is left to remove.
            unplace(first);
            for (auto& c : grid_) c = Cell{};
            std::fill(isPlaced_.begin(), isPlaced_.end(), false);
        }
        // Equal counts give the lowest index.
        const auto worst = std::max_element(blame_.begin(), blame_.end());
        result.blockingWord = static_cast<int>(worst - blame_.begin());
        result.failure = "no layout found in " + std::to_string(req_.attempts) + " attempts (at best " +
                         std::to_string(bestPartial_) + " of " + std::to_string(n) + " words placed); word " +
                         std::to_string(result.blockingWord) + " '" + req_.words[static_cast<size_t>(result.blockingWord)] +
                         "' was most often left without a crossing";
        if (req_.suggest) {
            for (size_t skip = 0; skip < n; ++skip) {
                LayoutRequest sub = req_;
                // Stops the smaller searches from starting searches of their own; the cap on
                // attempts below limits the cost of running one per word.
                sub.suggest = false;
                sub.attempts = std::min(sub.attempts, 30);
                sub.words.erase(sub.words.begin() + static_cast<long>(skip));
                // Directions match words by index, so the same entry must go from both lists. The
                // direction list may be shorter than the word list.
                if (skip < sub.directions.size()) sub.directions.erase(sub.directions.begin() + static_cast<long>(skip));
                if (layoutLevel(sub).ok) result.removable.push_back(static_cast<int>(skip));
            }
            if (result.removable.empty()) {
                result.failure += "; no single word's removal gives a layout: use shorter words or words sharing common letters";
            } else {
                result.failure += "; a layout exists without any one of:";
                for (int i : result.removable)
                    result.failure += " " + std::to_string(i) + " '" + req_.words[static_cast<size_t>(i)] + "'";
                result.failure += " (replace one of them with a word sharing more letters)";
            }
        }
        return result;
    }

private:
    // Cells are stored row by row without a range check; letterAt() is the one to use for squares
    // that may lie off the board.
    const Cell& at(int r, int c) const { return grid_[static_cast<size_t>(r * cols_ + c)]; }
    Cell& at(int r, int c) { return grid_[static_cast<size_t>(r * cols_ + c)]; }
    char letterAt(int r, int c) const {
        if (r < 0 || c < 0 || r >= rows_ || c >= cols_) return 0;
        return at(r, c).letter;
    }

    // Held by reference, so the request must outlive the search.
    const LayoutRequest& req_;
    int cols_, rows_;
    std::vector<Cell> grid_;
    // Entries stay behind after unplace(); isPlaced_ tells which ones count.
    std::vector<WordPlacement> placed_;
    std::vector<bool> isPlaced_;
    std::vector<int> blame_;
    std::vector<size_t> order_;
    std::mt19937 rng_;
    long nodes_ = 0;
    uint64_t hash_ = 0;
    std::unordered_set<uint64_t> seen_;
    size_t bestPartial_ = 0;
};

}  // namespace

LayoutResult layoutLevel(const LayoutRequest& request) {
    Search search(request);
    return search.run();
}

}  // namespace content

// SwipeRulesTest.cpp: growing and fixing a swipe selection, the word it names, the indicators.
#include <gtest/gtest.h>

#include "play/SwipeRules.h"

using namespace SwipeRules;
using GridRules::WordPlacement;

namespace {

// Word 0 across (1,1)..(1,5); word 1 down (0,3)..(4,3); word 2 down (1,1)..(4,1);
// word 3 across (4,0)..(4,3); word 4 across (3,3)..(3,5), starting in the middle of word 1.
class SwipeBoard : public ::testing::Test {
protected:
    const std::vector<WordPlacement> words = {
        {1, 1, kAcross, 5, 1}, {0, 3, kDown, 5, 2}, {1, 1, kDown, 4, 3}, {4, 0, kAcross, 4, 4}, {3, 3, kAcross, 3, 5},
    };
    Board board = GridRules::buildBoard(words);
    std::vector<bool> solved = std::vector<bool>(5, false);

    int at(int r, int c) const { return board.index(r, c); }
    // Moves a finger over the cells in order, as the touch handler would.
    std::vector<int> swipe(std::initializer_list<std::pair<int, int>> path, const std::vector<int>* tutorial = nullptr) {
        std::vector<int> sel;
        for (auto [r, c] : path) growSelection(board, solved, sel, at(r, c), tutorial);
        return sel;
    }
    std::vector<int> cells(std::initializer_list<std::pair<int, int>> rc) const {
        std::vector<int> v;
        for (auto [r, c] : rc) v.push_back(at(r, c));
        return v;
    }
};

}  // namespace

TEST_F(SwipeBoard, SingleCellNamesNoWord) {
    std::vector<int> sel = swipe({{1, 1}});
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(endSwipe(board, sel).word, -1);
    std::vector<int> none;
    EXPECT_EQ(endSwipe(board, none).word, -1);
}

TEST_F(SwipeBoard, FirstCellWithoutEnterableNeighboursCannotStart) {
    solved[0] = solved[2] = true;  // both words through (1,1)
    EXPECT_TRUE(swipe({{1, 1}}).empty());
    // A dark cell never starts one either.
    EXPECT_TRUE(swipe({{0, 0}}).empty());
}

TEST_F(SwipeBoard, SolvedWordClosedCrossingWordOpen) {
    solved[0] = true;
    std::vector<int> along = swipe({{1, 3}, {1, 4}, {1, 5}});
    EXPECT_EQ(along, cells({{1, 3}}));  // cannot grow along the solved across word
    std::vector<int> down = swipe({{1, 3}, {2, 3}});
    EXPECT_EQ(down, cells({{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(endSwipe(board, down).word, 1);
    EXPECT_EQ(down.size(), 5u);
}

TEST_F(SwipeBoard, DiagonalAndOffLineMovesAddNothing) {
    std::vector<int> sel = swipe({{1, 1}, {2, 2}});
    EXPECT_EQ(sel, cells({{1, 1}}));
    // Once two cells fix the direction, a turn is refused.
    sel = swipe({{1, 3}, {2, 3}, {2, 4}});
    EXPECT_EQ(sel, cells({{0, 3}, {1, 3}, {2, 3}}));
    const std::vector<int> next = findNextPossibleCells(board, solved, sel, at(2, 3));
    EXPECT_EQ(next, cells({{3, 3}}));
}

TEST_F(SwipeBoard, StartingMidWordSelectsTheWholeRun) {
    std::vector<int> sel = swipe({{1, 3}, {1, 4}});
    EXPECT_EQ(sel, cells({{1, 1}, {1, 2}, {1, 3}, {1, 4}}));  // cells before it at the second cell
    const SwipeEnd end = endSwipe(board, sel);
    EXPECT_EQ(end.word, 0);
    EXPECT_EQ(end.filled, cells({{1, 5}}));  // the rest when the finger lifts
    EXPECT_EQ(sel.size(), 5u);
}

TEST_F(SwipeBoard, SwipingLeftAndUpNamesTheSameWords) {
    std::vector<int> left = swipe({{1, 4}, {1, 3}});
    EXPECT_EQ(endSwipe(board, left).word, 0);
    EXPECT_EQ(left.size(), 5u);
    EXPECT_EQ(left.front(), at(1, 1));
    std::vector<int> up = swipe({{4, 3}, {3, 3}});
    const SwipeEnd end = endSwipe(board, up);
    EXPECT_EQ(end.word, 1);
    EXPECT_EQ(end.orientation, kDown);
    EXPECT_EQ(up.size(), 5u);
}

TEST_F(SwipeBoard, MovingBackOverTheSelectionKeepsIt) {
    std::vector<int> sel = swipe({{1, 1}, {1, 2}, {1, 3}, {1, 2}, {1, 1}});
    EXPECT_EQ(sel, cells({{1, 1}, {1, 2}, {1, 3}}));
}

TEST_F(SwipeBoard, TutorialOnlyAlongTheTutorialWord) {
    const std::vector<int> tutorial = cells({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
    EXPECT_TRUE(swipe({{0, 3}}, &tutorial).empty());         // another word's cell
    EXPECT_EQ(swipe({{1, 3}, {2, 3}}, &tutorial), cells({{1, 3}}));  // leaving the word
    std::vector<int> sel = swipe({{1, 2}, {1, 3}}, &tutorial);
    EXPECT_EQ(sel, cells({{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(tutorialNeighbours(tutorial, at(1, 1)), cells({{1, 2}}));
    EXPECT_EQ(tutorialNeighbours(tutorial, at(1, 3)), cells({{1, 2}, {1, 4}}));
}

TEST(SwipeRun, RunWithoutAWordStartSelectsNothing) {
    // Three active cells in a row with no across word starting them: a layout fault.
    Board b = GridRules::buildBoard({{5, 2, kDown, 2, 1}, {5, 3, kDown, 2, 2}, {5, 4, kDown, 2, 3}});
    const std::vector<bool> solved(3, false);
    EXPECT_TRUE(isWordSolvedInSwipeDirection(b, solved, b.index(5, 3), kAcross));
    std::vector<int> sel;
    growSelection(b, solved, sel, b.index(5, 2), nullptr);
    growSelection(b, solved, sel, b.index(5, 3), nullptr);
    EXPECT_EQ(sel.size(), 1u);  // the across run cannot be entered
    std::vector<int> forced = {b.index(5, 2), b.index(5, 3)};
    EXPECT_EQ(endSwipe(b, forced).word, -1);
}

TEST(SwipeHaptics, LevelsBySelectionSize) {
    const int expected[] = {1, 1, 1, 1, 2, 2, 3, 3, 3};
    for (int n = 0; n < 9; ++n) EXPECT_EQ(hapticLevel(n), expected[n]) << n;
}

TEST_F(SwipeBoard, IndicatorChoices) {
    struct Case {
        int r, c;
        bool solve0, solve1;
        bool across, down;
    } cases[] = {
        {3, 3, false, false, true, false},  // starts word 4, middle of word 1: across only
        {1, 3, false, false, true, true},   // middle of both words 0 and 1
        {1, 1, false, false, true, true},   // starts words 0 and 2
        {0, 3, false, false, false, true},  // starts word 1, no across run
        {1, 3, true, false, false, true},   // across word solved
        {1, 3, true, true, false, false},   // both solved
        {0, 0, false, false, false, false}, // dark cell
    };
    for (const Case& k : cases) {
        solved.assign(5, false);
        solved[0] = k.solve0;
        solved[1] = k.solve1;
        const IndicatorChoice ch = indicatorFor(board, solved, at(k.r, k.c));
        EXPECT_EQ(ch.across, k.across) << k.r << "," << k.c;
        EXPECT_EQ(ch.down, k.down) << k.r << "," << k.c;
    }
    const IndicatorChoice mid = indicatorFor(board, std::vector<bool>(5, false), at(1, 3));
    EXPECT_EQ(mid.acrossCell, at(1, 1));
    EXPECT_EQ(mid.downCell, at(0, 3));
    EXPECT_EQ(mid.acrossWord, 0);
    EXPECT_EQ(mid.downWord, 1);
}

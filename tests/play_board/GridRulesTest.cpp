// GridRulesTest.cpp: board geometry, numbering, tile timings and the chest-cell choice.
#include <gtest/gtest.h>

#include <set>

#include "play/GridRules.h"

using namespace GridRules;

// Pins down the arithmetic behind the play board, from screen layout to tile animation. Word
// placements give row, column, direction (1 across, 0 down), length and number; buildBoard turns
// them into a flat array of cells, 10 rows by 8 columns. The chest functions need that board
// together with the same word list, because a choice names a word by its index there. Random draws
// are passed in as functions or values, which lets the tests repeat or force them.
TEST(BoardGeometry, Type0FillsTheBandUnderTheTopBar) {
    // 640 × 800, type 0, top bar 80: gaps of 80/9, scaled by 720 / (700 + 11 × 80/9).
    const BoardGeometry g = boardGeometry(640, 800, 80, 0);
    // Eight cells of 70 leave 80 of the 640 width, shared by nine gaps. Ten rows and eleven gaps
    // make the height about 797.8, so fitting it into 720 needs a scale of about 0.9025.
    EXPECT_FLOAT_EQ(g.gap, 80.0f / 9.0f);
    EXPECT_FLOAT_EQ(g.boardHeight, 700 + 11 * 80.0f / 9.0f);
    EXPECT_FLOAT_EQ(g.scale, 720 / (700 + 11 * 80.0f / 9.0f));
    EXPECT_FLOAT_EQ(g.width, 640);
    // Scaled about its centre, the board spans exactly y = 0 .. 720.
    const float centreY = g.position.y + g.boardHeight / 2;
    // The position belongs to the unscaled board: y is about -38.9, which puts the centre at 360,
    // and scaling about that centre brings the lower edge up to 0.
    EXPECT_NEAR(centreY - g.boardHeight * g.scale / 2, 0, 1e-3);
    EXPECT_NEAR(centreY + g.boardHeight * g.scale / 2, 720, 1e-3);
    EXPECT_FLOAT_EQ(g.position.x, 0);
}

TEST(BoardGeometry, ReserveAndUnscaledTypes) {
    struct Case {
        float w, h, top;
        int type;
        float bandLow, bandHigh;  // the scaled board's vertical extent
        bool scaled;
    } cases[] = {
        {640, 960, 80, 1, 100, 880, true},
        {640, 1136, 100, 2, 1136 - 100 - (700 + 11 * 80.0f / 9), 1036, false},
        {640, 1048, 100, 3, 1048 - 100 - (700 + 11 * 80.0f / 9), 948, false},
    };
    for (const Case& c : cases) {
        const BoardGeometry g = boardGeometry(c.w, c.h, c.top, c.type);
        const float centreY = g.position.y + g.boardHeight / 2;
        EXPECT_NEAR(centreY - g.boardHeight * g.scale / 2, c.bandLow, 1e-3) << "type " << c.type;
        EXPECT_NEAR(centreY + g.boardHeight * g.scale / 2, c.bandHigh, 1e-3) << "type " << c.type;
        // Compared exactly on purpose: an unscaled type must return 1 itself, not a value close to
        // it.
        EXPECT_EQ(g.scale != 1.0f, c.scaled) << "type " << c.type;
    }
}

TEST(BoardGeometry, CellPlacesRowZeroAtTheTop) {
    const float gap = 80.0f / 9, bh = 700 + 11 * gap;
    EXPECT_EQ(cellOriginalPosition(0, 0, gap, bh), eng::Vec2(gap + 35, bh - 35 - gap));
    const eng::Vec2 last = cellOriginalPosition(9, 7, gap, bh);
    // Column 7 is centred at about 596.1, which leaves gap + 35 to the right edge of 640, the same
    // margin as on the left.
    EXPECT_FLOAT_EQ(last.x, gap + 7 * (70 + gap) + 35);
    EXPECT_NEAR(last.y, 35 + gap, 1e-3);  // the bottom gap mirrors the top one
}

TEST(Board, NumbersAndActivatesWordCells) {
    // Word 0 across from (1,1), word 1 down from the same cell: one number, both words stored.
    const Board b = buildBoard({{1, 1, 1, 4, 7}, {1, 1, 0, 3, 9}, {5, 0, 1, 2, 3}});
    const BoardCell& s = b.cells[b.index(1, 1)];
    EXPECT_TRUE(s.acrossBadge && s.downBadge);
    EXPECT_EQ(s.acrossWord, 0);
    EXPECT_EQ(s.downWord, 1);
    // The words carry 7 and 9, but a shared start shows a single number; here it is that of the
    // across word, which is also first in the list.
    EXPECT_EQ(s.badgeTag, 7);
    int active = 0;
    for (const BoardCell& c : b.cells) active += c.active;
    // The down word adds two cells rather than three because its first letter is already counted
    // in the across word, making 8 in total.
    EXPECT_EQ(active, 4 + 2 + 2);
    EXPECT_FALSE(b.cells[b.index(0, 0)].active);
    EXPECT_TRUE(b.cells[b.index(3, 1)].active);
}

TEST(Board, WordCellsStayOnTheBoard) {
    const Board b = buildBoard({{9, 6, 1, 5, 1}});
    // Starting at column 6 of 8, only columns 6 and 7 exist, so three of the five letters are cut
    // off instead of running into the next row.
    EXPECT_EQ(wordCells(b, {9, 6, 1, 5, 1}).size(), 2u);
}

TEST(Board, WordsThroughACellAreTheAcrossAndDownOnesThatHoldIt) {
    // An across word from (2, 1) of 4 letters, a down word from (0, 3) of 5, one from (6, 0).
    const std::vector<WordPlacement> words{{2, 1, 1, 4, 1}, {0, 3, 0, 5, 2}, {6, 0, 1, 3, 3}};
    // The cases probe both sides of each word's end: word 0 covers columns 1 to 4, so (2,4)
    // belongs to it and (2,5) does not. Matches come back in list order.
    struct Case {
        int row, column;
        std::vector<int> want;
    };
    for (const Case& c : {Case{2, 3, {0, 1}}, Case{2, 1, {0}}, Case{2, 4, {0}}, Case{2, 5, {}}, Case{4, 3, {1}},
                          Case{5, 3, {}}, Case{6, 2, {2}}, Case{7, 0, {}}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(wordsThrough(words, c.row, c.column), c.want);
    }
}

TEST(Chest, NeverOnANumberedCell) {
    const std::vector<WordPlacement> words = {{1, 1, 1, 4, 1}, {1, 1, 0, 3, 2}, {0, 3, 0, 4, 3}};
    const Board b = buildBoard(words);
    // A fixed seed makes the 300 draws the same on every run. The generator takes its higher bits,
    // since the low ones repeat quickly, and both ends of the range can be drawn.
    unsigned state = 7;
    auto rnd = [&](int lo, int hi) {
        state = state * 1103515245u + 12345u;
        return lo + int((state >> 16) % unsigned(hi - lo + 1));
    };
    std::set<int> seen;
    for (int n = 0; n < 300; ++n) {
        const ChestChoice c = chooseChest(b, words, rnd);
        const int idx = chestCell(b, words, c);
        ASSERT_GE(idx, 0);
        EXPECT_FALSE(b.cells[idx].acrossBadge || b.cells[idx].downBadge);
        seen.insert(idx);
    }
    // Seven different cells are legal here, as (1,3) is shared by two words without starting
    // either, so more than three should turn up.
    EXPECT_GT(seen.size(), 3u);  // the draw really varies
}

TEST(Chest, NoLegalCellMeansNoChestWithoutDrawing) {
    // Every letter cell starts a word (one-letter words).
    const std::vector<WordPlacement> words = {{0, 0, 1, 1, 1}, {3, 3, 0, 1, 2}};
    const Board b = buildBoard(words);
    ASSERT_FALSE(hasLegalChestCell(b, words));
    int draws = 0;
    const ChestChoice c = chooseChest(b, words, [&](int lo, int) { ++draws; return lo; });
    EXPECT_EQ(c.word, -1);
    // Whether a legal cell exists is settled before the random function is touched; otherwise the
    // search would draw in vain.
    EXPECT_EQ(draws, 0);
}

TEST(Chest, UnluckyDrawsFallBackToTheFirstLegalCell) {
    const std::vector<WordPlacement> words = {{1, 1, 1, 4, 1}};
    const Board b = buildBoard(words);
    // Always drawing letter 0 (the numbered start) would spin; the cap ends it.
    const ChestChoice c = chooseChest(b, words, [](int lo, int) { return lo; });
    EXPECT_EQ(c.word, 0);
    // Letter 0 carries the number, so letter 1, at (1,2), is the first legal place.
    EXPECT_EQ(c.letter, 1);
}

TEST(Chest, ChoiceOffTheLevelHasNoCell) {
    const std::vector<WordPlacement> words = {{1, 1, 1, 4, 1}};
    const Board b = buildBoard(words);
    EXPECT_EQ(chestCell(b, words, {3, 0}), -1);
    // Letters count from 0, so a word of four ends at letter 3 and letter 4 is already outside.
    EXPECT_EQ(chestCell(b, words, {0, 4}), -1);
    EXPECT_EQ(chestCell(b, words, {0, 2}), b.index(1, 3));
}

TEST(Tiles, StartOutwardFromTheCentre) {
    const eng::Vec2 lowLeft = outOfViewPosition({100, 100}, 320, 400, 0, 0);
    EXPECT_EQ(lowLeft, eng::Vec2(100 - 140, 100 - 140));
    const eng::Vec2 highRight = outOfViewPosition({500, 700}, 320, 400, 0.5, 0.999);
    // Each axis moves 140 away from the centre plus up to 35 more, scaled by its own random value:
    // 0.5 adds 17.5, giving 657.5.
    EXPECT_FLOAT_EQ(highRight.x, 500 + 140 + 0.5f * 70 * 0.5f);
    EXPECT_NEAR(highRight.y, 700 + 140 + 0.5f * 70 * 0.999f, 1e-3);
}

TEST(Tiles, FlyInExtraDelaySteps) {
    struct Case {
        // Travel grows evenly, 0.03 for every 70 of distance, while the extra delay goes up in
        // steps: none at 583, 0.02 at 650, then 0.01 more at each further case.
        float distance, extra;
    } cases[] = {{0, 0}, {583, 0}, {650, 0.02f}, {750, 0.03f}, {850, 0.04f}, {950, 0.05f}};
    for (const Case& c : cases) {
        const FlyIn f = flyInTiming(c.distance);
        EXPECT_FLOAT_EQ(f.travel, c.distance * 0.03f / 70) << c.distance;
        EXPECT_FLOAT_EQ(f.extraDelay, c.extra) << c.distance;
    }
}

TEST(Tiles, ExitRingsCoverTheBoardOnceFromOutside) {
    const auto rings = exitRings();
    std::set<std::pair<int, int>> all;
    size_t total = 0;
    for (const auto& r : rings) {
        total += r.size();
        all.insert(r.begin(), r.end());
    }
    EXPECT_EQ(total, 80u);
    // The total alone could hide a duplicate that makes up for a gap; 80 entries that are also 80
    // distinct cells prove each appears once. The rings hold 32, 24, 16 and 8.
    EXPECT_EQ(all.size(), 80u);
    EXPECT_EQ(rings[0].size(), 2u * 8 + 2u * 8);  // rows 0 and 9, columns 0 and 7 of rows 1..8
    EXPECT_EQ(rings[3].size(), 2u * 2 + 2u * 2);
    EXPECT_FLOAT_EQ(exitRingDelay(0), 0);
    EXPECT_FLOAT_EQ(exitRingDelay(1), 1.0f / 30);
    // From ring 2 on, a fixed 0.05 is added to the 1/30 per ring, so the inner two rings leave
    // after a short pause.
    EXPECT_FLOAT_EQ(exitRingDelay(2), 2.0f / 30 + 0.05f);
    EXPECT_FLOAT_EQ(exitRingDelay(3), 3.0f / 30 + 0.05f);
    // 175 at 17.5 per step is ten steps of 1/60, about 0.167.
    EXPECT_FLOAT_EQ(exitTravelTime(175), 175 * (1.0f / 60) / 17.5f);
}

// CompletionRulesTest.cpp: coin reward, next-word search, double-reward count, interstitials,
// puzzle-total events and the coin timings.
#include <gtest/gtest.h>

#include "play/CompletionRules.h"

using namespace CompletionRules;

// Each row fits size - known + (hintCells - exposedNow). Letters exposed on an earlier visit are
// already in known, so they are added back as cells to fill: 6 - 3 + (3 - 1) = 5. Letters exposed
// during this visit were never in known, so nothing is added back for them: 4 - 0 + (2 - 2) = 4.
TEST(WordReward, PaysEveryCellThePlacementFills) {
    struct Case {
        int size, known, hintCells, exposedNow, want;
        const char* what;
    } cases[] = {
        {5, 0, 0, 0, 5, "empty board"},
        {5, 5, 0, 0, 0, "every letter shared with solved words"},
        {5, 2, 0, 0, 3, "two crossings solved"},
        // Two letters exposed on an earlier visit (known at selection), one during this one.
        {6, 2, 3, 1, 6, "hint letters are cleared and placed again"},
        {6, 3, 3, 1, 5, "... but a solved crossing's letter stays"},
        {4, 0, 2, 2, 4, "letters exposed during this visit only"},
    };
    for (const Case& c : cases) EXPECT_EQ(wordReward(c.size, c.known, c.hintCells, c.exposedNow), c.want) << c.what;
}

TEST(NextOpenWord, SearchesForwardThenWraps) {
    const std::vector<bool> none(5, false);
    // Words 1 and 3 are both open; 3 wins because the search starts just after the selected word
    // 2.
    EXPECT_EQ(nextOpenWord({true, false, true, false, true}, none, 2), 3);
    EXPECT_EQ(nextOpenWord({false, true, true, true, true}, none, 3), 0) << "wraps to word 0";
    EXPECT_EQ(nextOpenWord({true, true, false, true, true}, none, 3), 2) << "wraps, stops before the selected";
    EXPECT_EQ(nextOpenWord({true, true, true, true, true}, none, 0), -1);
    // A word already on the board through crossings is not open.
    EXPECT_EQ(nextOpenWord({true, false, true, true, true}, {false, true, false, false, false}, 0), -1);
    // The second list may be longer than the first: here two words meet five flags.
    EXPECT_EQ(nextOpenWord({false, true}, none, -1), 0) << "no selection starts at word 0";
}

// The count is reduced modulo 100 before the lookup, so 103 is found as 3. A remainder of 0
// becomes 100, which is why 200 matches the 100 in the list.
TEST(DoubleReward, CountModuloHundredWithZeroAsHundred) {
    const std::vector<int> list = {3, 100};
    EXPECT_TRUE(doubleRewardCountListed(3, list));
    EXPECT_TRUE(doubleRewardCountListed(103, list));
    EXPECT_TRUE(doubleRewardCountListed(200, list)) << "0 reads as 100";
    EXPECT_FALSE(doubleRewardCountListed(4, list));
    EXPECT_FALSE(doubleRewardCountListed(3, {}));
}

// The second flag or a 3 in the record's array is enough to stop the interstitial.
TEST(Interstitial, NeverAfterSolveItOrChest) {
    EXPECT_TRUE(interstitialAfterWord(true, false, "[]"));
    EXPECT_TRUE(interstitialAfterWord(true, false, "[1,2]"));
    EXPECT_FALSE(interstitialAfterWord(true, false, "[1,3]"));
    EXPECT_FALSE(interstitialAfterWord(true, true, "[]"));
    EXPECT_FALSE(interstitialAfterWord(false, false, "[]")) << "no tutorial category played yet";
    EXPECT_TRUE(interstitialAfterWord(true, false, "[3")) << "a record that does not parse does not prevent it";
    // Only a top-level array is searched: the 3 inside this object does not count.
    EXPECT_TRUE(interstitialAfterWord(true, false, "{\"a\":3}"));
    EXPECT_TRUE(dailyInterstitialAfterWord(4));
    EXPECT_FALSE(dailyInterstitialAfterWord(5));
}

// Whole vectors are compared, so the order counts too: at 10 the underscore name comes before the
// spaced one. 20 yields just the spaced name, and 60 yields nothing although it is a multiple of
// ten.
TEST(PuzzleTotals, MilestonesAndRoundTotals) {
    using V = std::vector<std::string>;
    EXPECT_EQ(puzzleTotalEvents(1), V({"First Puzzle Completed"}));
    EXPECT_EQ(puzzleTotalEvents(5), V({"5_PUZZLES_COMPLETED"}));
    EXPECT_EQ(puzzleTotalEvents(10), V({"10_PUZZLES_COMPLETED", "10 Puzzles Completed"}));
    EXPECT_EQ(puzzleTotalEvents(20), V({"20 Puzzles Completed"}));
    EXPECT_EQ(puzzleTotalEvents(200), V({"200_PUZZLES_COMPLETED", "200 Puzzles Completed"}));
    EXPECT_EQ(puzzleTotalEvents(2), V());
    EXPECT_EQ(puzzleTotalEvents(60), V());
}

TEST(CoinTimings, FlightAndPlacement) {
    // 400 units away: 10 frames of flight.
    EXPECT_FLOAT_EQ(coinTravelTime(400), 10.0f / 30.0f);
    // Frames are turned into seconds at 30 per second: 38 frames here, about 1.27 s. Arrival comes
    // one frame before the run ends, hence the - 1 in the next check.
    EXPECT_FLOAT_EQ(coinRunDuration(400), (23 + 1 + 4 + 10) / 30.0f);
    EXPECT_FLOAT_EQ(coinArrivalTime(0.5f, 400), 0.5f + (23 + 1 + 4 + 10 - 1) / 30.0f);
    // The last letter's t, plus its coin icon's run (which already waits t).
    EXPECT_FLOAT_EQ(placementDuration(0.4f, 400), 0.4f + 0.4f + (23 + 1 + 4 + 10 - 1 + 4) / 30.0f);
}

TEST(DoubleReward, TappingLateStartsTheVideoSooner) {
    EXPECT_FLOAT_EQ(doubleRewardVideoDelay(3.0f, 100), 3.0f);
    EXPECT_FLOAT_EQ(doubleRewardVideoDelay(3.0f, 80), 2.0f);
    // From 100 to 80 the delay drops by 1 s. At that rate 10 would take 4.5 s off 3 s, so the
    // result is held at 0.
    EXPECT_FLOAT_EQ(doubleRewardVideoDelay(3.0f, 10), 0.0f) << "never below 0";
    EXPECT_FLOAT_EQ(doubleRewardVideoDelay(3.0f, 120), 3.0f) << "never past the placement";
}

// CrosswordRulesTest.cpp: board rules on hand-made boards, sound and broken.
#include <gtest/gtest.h>

#include "content/format/CrosswordRules.h"

using content::checkBoard;
using content::WordPlacement;

namespace {

// HOUSE across at row 0; OWL and SEA down from its O and S; LEAP across their last letters.
std::vector<WordPlacement> soundBoard() {
    return {{"HOUSE", 0, 0, true}, {"OWL", 0, 1, false}, {"SEA", 0, 3, false}, {"LEAP", 2, 1, true}};
}

TEST(CrosswordRules, SoundBoardHasNoFault) {
    const auto faults = checkBoard(soundBoard());
    for (const auto& f : faults) ADD_FAILURE() << f.word << ": " << f.message;
}

struct BrokenCase {
    const char* name;
    std::vector<WordPlacement> words;
    int word;              // the word the fault must name (-1: any)
    const char* message;   // a part of the fault message
};

class BrokenBoard : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBoard, IsReported) {
    const BrokenCase& c = GetParam();
    const auto faults = checkBoard(c.words);
    bool found = false;
    for (const auto& f : faults)
        if (f.message.find(c.message) != std::string::npos && (c.word < 0 || f.word == c.word)) found = true;
    std::string all;
    for (const auto& f : faults) all += std::to_string(f.word) + ": " + f.message + "\n";
    EXPECT_TRUE(found) << "expected '" << c.message << "' for word " << c.word << ", got:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenBoard,
    ::testing::Values(
        // CAT ends where DOG starts: one run CATDOG of two words.
        BrokenCase{"EndToEnd", {{"CAT", 0, 0, true}, {"DOG", 0, 3, true}, {"CAR", 0, 0, false}, {"DOT", 0, 3, false}},
                   1, "touching letters"},
        // DOT lies right under CAT's row: columns 0-2 get two-letter down runs nobody owns.
        BrokenCase{"SideBySide", {{"CAT", 0, 0, true}, {"DOT", 1, 0, true}, {"CD", 0, 0, false}}, -1, "touching letters"},
        // AT hangs below LEAP's E: the down run EAT begins where no down word starts.
        BrokenCase{"RunWithoutStart", {{"HOUSE", 0, 0, true}, {"OWL", 0, 1, false}, {"SEA", 0, 3, false}, {"LEAP", 2, 1, true},
                                       {"AT", 3, 2, false}},
                   4, "has no word start at its first cell"},
        BrokenCase{"TooLongAcross", {{"ELEPHANTS", 0, 0, true}, {"EAR", 0, 0, false}}, 0, "too long"},
        BrokenCase{"TooLongDown", {{"CROCODILES", 1, 0, false}, {"CAT", 1, 0, true}}, 0, "too long"},
        BrokenCase{"LettersDisagree", {{"CAT", 0, 0, true}, {"DOG", 0, 0, false}}, 1, "where word 0 has 'C'"},
        BrokenCase{"NoCrossing", {{"CAT", 0, 0, true}, {"DOG", 4, 4, true}, {"CAR", 0, 0, false}}, 1, "crosses no other word"},
        BrokenCase{"Disconnected", {{"CAT", 0, 0, true}, {"CAR", 0, 0, false}, {"DOG", 5, 2, true}, {"DIM", 5, 2, false}},
                   -1, "not connected"},
        BrokenCase{"SameDirectionOverlap", {{"CATS", 0, 0, true}, {"ATS", 0, 1, true}, {"CAR", 0, 0, false}}, 1,
                   "overlaps word 0"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(CrosswordRules, NumbersFollowReadingOrderAndShareStartCells) {
    // HOUSE and HAT both start at (0,0); OWL at (0,1); SEA at (0,3); LAMP at (2,1).
    std::vector<WordPlacement> w = {{"LAMP", 2, 1, true}, {"SEA", 0, 3, false}, {"HOUSE", 0, 0, true},
                                    {"OWL", 0, 1, false}, {"HAT", 0, 0, false}};
    EXPECT_EQ(content::crosswordNumbers(w), (std::vector<int>{4, 3, 1, 2, 1}));
}

TEST(CrosswordRules, PlacementsOfABuiltLevelCountFromOneAndDropSpaces) {
    content::LevelWord w;
    w.word = "new york";
    w.row = 1;
    w.column = 2;
    w.orientation = "Across";
    const auto p = content::placementsOf({w});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].letters, "NEWYORK");
    EXPECT_EQ(p[0].row, 0);
    EXPECT_EQ(p[0].column, 1);
    EXPECT_TRUE(p[0].across);
}

}  // namespace

// HintRulesTest.cpp: hint kinds, the coin rule, the keys "Remove Letters" takes, video offers and
// the analytics payloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "play/HintRules.h"

using namespace HintRules;

// A kind has an index, a record value and a video purpose, and the three differ: index 1 is
// recorded as 2 and has purpose 3. Passing one number where another is expected selects the wrong
// kind or none. Unknown numbers give null, so callers must check before dereferencing.
TEST(HintKinds, TheThreeEncodings) {
    ASSERT_NE(kind(0), nullptr);
    EXPECT_STREQ(kind(0)->costKey, "expose_hint_cost");
    EXPECT_EQ(kind(1)->recordValue, 2);
    EXPECT_EQ(kind(1)->videoPurpose, 3);
    EXPECT_STREQ(kind(2)->title, "Solve It?");
    EXPECT_EQ(kind(3), nullptr);
    EXPECT_EQ(kind(-1), nullptr);
    // Pointers are compared, so both lookups must return the same object and not equal copies.
    EXPECT_EQ(kindForVideoPurpose(4), kind(2));
    EXPECT_EQ(kindForVideoPurpose(6), nullptr);
}

TEST(CoinRule, RefusesOnlyCoinPaymentsShortOfTheCost) {
    EXPECT_TRUE(refused(true, true, 19, 20));
    // A balance equal to the cost is enough; 19 against 20 is the first refusal.
    EXPECT_FALSE(refused(true, true, 20, 20));
    EXPECT_FALSE(refused(false, true, 0, 20)) << "a video pays";
    EXPECT_FALSE(refused(true, false, 0, 20)) << "the tutorial is free";
    EXPECT_TRUE(charged(true, true));
    EXPECT_FALSE(charged(false, true));
    EXPECT_FALSE(charged(true, false));
}

// The count is how many removable keys stay on the keyboard. Short answers keep some decoys, and
// from five letters on none are spared.
TEST(RemoveLetters, SparesByAnswerLength) {
    EXPECT_EQ(sparedKeyCount(3), 3);
    EXPECT_EQ(sparedKeyCount(2), 3);
    EXPECT_EQ(sparedKeyCount(4), 2);
    EXPECT_EQ(sparedKeyCount(5), 0);
    EXPECT_EQ(sparedKeyCount(9), 0);
}

TEST(RemoveLetters, NeverALetterOfTheAnswer) {
    // "cat" on sixteen keys: its letters (one duplicate 'a' as a decoy), a placed key, a removed one.
    const std::vector<std::string> letters = {"c", "a", "t", "a", "x", "y", "z", "q", "w", "e", "r", "u", "i", "o", "p", "s"};
    std::vector<bool> inKeyboard(16, true);
    inKeyboard[15] = false;  // sits in a slot
    // The answer is in capitals and the keys are in lower case, so matching must ignore case. Keys
    // 0 to 3 drop out by letter, including the second 'a', and key 15 drops out only because it is
    // not in the keyboard. That leaves 16 - 4 - 1 = 11 candidates.
    const std::vector<int> cand = removeCandidates(letters, inKeyboard, "CAT");
    EXPECT_EQ(cand, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        std::mt19937 rng(seed);
        const std::vector<int> gone = keysToRemove(cand, sparedKeyCount(3), rng);
        // Eleven candidates less three spared keys means eight go, whatever the seed.
        EXPECT_EQ(gone.size(), cand.size() - 3);
        for (int i : gone) EXPECT_TRUE(std::find(cand.begin(), cand.end(), i) != cand.end());
    }
    // The spared keys are drawn at random: different seeds spare different keys.
    std::set<std::vector<int>> outcomes;
    for (uint32_t seed = 0; seed < 20; ++seed) {
        std::mt19937 rng(seed);
        outcomes.insert(keysToRemove(cand, 3, rng));
    }
    // Asking only for more than one outcome keeps the test independent of which keys a given seed
    // spares.
    EXPECT_GT(outcomes.size(), 1u);
    std::mt19937 rng(5);
    EXPECT_TRUE(keysToRemove({1, 2}, 3, rng).empty()) << "fewer candidates than spares";
}

// The second flag is required by every kind tried here. The third blocks kind 0 but not kind 1,
// and the fourth is what kind 2 needs in addition.
TEST(VideoOffer, PerKind) {
    EXPECT_TRUE(videoOffered(0, true, false, false));
    EXPECT_FALSE(videoOffered(0, true, true, false)) << "one video-paid letter per word";
    EXPECT_TRUE(videoOffered(1, true, true, false));
    EXPECT_FALSE(videoOffered(2, true, false, false)) << "solve needs the free allowance";
    EXPECT_TRUE(videoOffered(2, true, false, true));
    EXPECT_FALSE(videoOffered(1, false, false, true));
    EXPECT_FALSE(shineAllowed(1, true, false, true, false)) << "no shine on a used remove";
    EXPECT_TRUE(shineAllowed(1, true, false, false, false));
}

// Payloads are compared as exact text, so key order and the lack of spaces are part of the check.
// The same hint is "Remove Letters" in the general payload and "REMOVE_LETTERS" in the other two,
// and the detail payload sets just one of its three hint fields to 1.
TEST(HintReport, OrdinaryLevelPayloads) {
    Report r;
    r.category = "popculture";
    r.puzzleType = "Emoji";
    r.levelNumber = 3;
    r.questionNo = questionNumber(7, true);
    r.coinBalance = 80;
    EXPECT_EQ(r.questionNo, "7A");
    EXPECT_EQ(hintUsedGeneralPayload(*kind(1), r),
              R"({"Hint Type":"Remove Letters","Puzzle Type":"Emoji","Category Name":"popculture"})");
    EXPECT_EQ(hintUsedRemotePayload(*kind(1), r), R"({"hint_type":"REMOVE_LETTERS","category_name":"popculture","level_number":3})");
    EXPECT_EQ(hintUsedDetailPayload(*kind(1), r),
              R"({"coinBalance":80,"exposeHint":0,"removeHint":1,"solveHint":0,"hintType":"REMOVE_LETTERS",)"
              R"("questionCategory":"popculture","questionLevelNumber":3,"questionNumber":"7A"})");
}

// The eight digits that end the category are read as year, month and day and written month first.
// The day name is supplied by the test, not derived. For a daily puzzle the detail payload carries
// these two in place of category, level and question number.
TEST(HintReport, DailyQuizPayloads) {
    Report r;
    r.category = "dailyquiz20260305";
    r.dailyPuzzle = dailyPuzzleOf(r.category);
    r.dayName = "Thursday";
    r.puzzleType = "Text";
    r.coinBalance = 5;
    ASSERT_TRUE(r.dailyPuzzle.daily);
    EXPECT_EQ(r.dailyPuzzle.date, "03-05-2026");
    EXPECT_EQ(hintUsedGeneralPayload(*kind(2), r), R"({"Hint Type":"Solve It","Puzzle Type":"Text","Category Name":"Daily Puzzle"})");
    EXPECT_EQ(hintUsedDetailPayload(*kind(2), r),
              R"({"coinBalance":5,"exposeHint":0,"removeHint":0,"solveHint":1,"hintType":"SOLVE_IT",)"
              R"("dailyPuzzleCategory":"Thursday","dailyPuzzleDate":"03-05-2026"})");
    EXPECT_FALSE(dailyPuzzleOf("popculture").daily);
    // A quoted category name stays valid JSON.
    Report q;
    q.category = "a\"b";
    // The level number was not set on this report, so the 0 also pins the field's default.
    EXPECT_EQ(hintUsedRemotePayload(*kind(0), q), R"({"hint_type":"EXPOSE_A_LETTER","category_name":"a\"b","level_number":0})");
}

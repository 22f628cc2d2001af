// QuestionRulesTest.cpp: layout sets, slot sizing and spacing, decoys, saved layouts, clue rules.
#include <gtest/gtest.h>

#include <set>

#include "play/QuestionRules.h"

TEST(QuestionLayout, TableAndTallScreens) {
    struct Case {
        int type;
        QuestionLayout want;
    } cases[] = {{0, {370, 208, 130, 110, 0.8f, 0.85f}},
                 {1, {412, 218, 140, 140, 1.0f, 0.9f}},
                 {2, {475, 260, 180, 170, 1.0f, 1.0f}},
                 {3, {465, 260, 180, 150, 1.0f, 1.0f}}};
    for (const Case& c : cases) {
        QuestionLayout l = questionLayoutFor(c.type, false, 1136);
        EXPECT_EQ(l.slotRowY, c.want.slotRowY) << c.type;
        EXPECT_EQ(l.keyRow1Y, c.want.keyRow1Y) << c.type;
        EXPECT_EQ(l.keyRow2Y, c.want.keyRow2Y) << c.type;
        EXPECT_EQ(l.topReserve, c.want.topReserve) << c.type;
        EXPECT_FLOAT_EQ(l.elementScale, c.want.elementScale) << c.type;
        EXPECT_FLOAT_EQ(l.layerScale, c.want.layerScale) << c.type;
    }
    // Tall: 5 % of the visible height on each length, scales unchanged.
    QuestionLayout t = questionLayoutFor(2, true, 1280);
    EXPECT_FLOAT_EQ(t.slotRowY, 475 + 64);
    EXPECT_FLOAT_EQ(t.keyRow1Y, 260 + 64);
    EXPECT_FLOAT_EQ(t.keyRow2Y, 180 + 64);
    EXPECT_FLOAT_EQ(t.topReserve, 170 + 64);
    EXPECT_FLOAT_EQ(t.layerScale, 1.0f);
}

TEST(QuestionSlots, SmallPastEightLettersAndAlwaysOnTypeZero) {
    struct Case {
        int letters, type;
        bool small;
    } cases[] = {{7, 1, false}, {8, 1, false}, {8, 2, false}, {9, 2, true}, {3, 0, true}, {8, 0, true}, {12, 3, true}};
    for (const Case& c : cases) EXPECT_EQ(useSmallSlots(c.letters, c.type), c.small) << c.letters << " on " << c.type;
    EXPECT_EQ(slotMetrics(false).size, 82);
    EXPECT_EQ(slotMetrics(false).pitch, 70);
    EXPECT_EQ(slotMetrics(true).size, 68);
    EXPECT_EQ(slotMetrics(true).pitch, 52);
}

TEST(QuestionSlots, SmallWheneverTheLargeRowWouldLeaveTheScreen) {
    // Large slots are 82 wide at a pitch of 78: eight fill 628 of 640, a space gap adds 24.
    struct Case {
        int letters, spaces, type;
        float width, layerScale;
        bool small;
    } cases[] = {
        {8, 0, 2, 640, 1.0f, false},  // 628: fits
        {8, 1, 2, 640, 1.0f, true},   // "STAR WARS": 652 would run off both edges
        {7, 1, 2, 640, 1.0f, false},  // 574
        {7, 2, 3, 640, 1.0f, false},  // 598
        {8, 1, 1, 640, 0.9f, false},  // the type-1 layer is scaled down: 587 on screen
        {6, 0, 2, 500, 1.0f, false},  // 472
        {7, 0, 2, 500, 1.0f, true},   // 550 on a narrower screen
        {3, 0, 0, 640, 0.85f, true},  // type 0 always small
    };
    for (const Case& c : cases)
        EXPECT_EQ(useSmallSlots(c.letters, c.type, c.spaces, c.width, c.layerScale), c.small)
            << c.letters << " letters, " << c.spaces << " spaces, type " << c.type;
    EXPECT_FLOAT_EQ(slotRowWidth(8, 1, false), 652);
    EXPECT_FLOAT_EQ(slotRowWidth(9, 1, true), 60 * 8 + 68 + 16);
}

TEST(QuestionSlots, RowCentredAndSpacesWidened) {
    // Eight large slots span 8*70 + 7*8 = 616 of 640 and sit centred.
    std::vector<float> x = slotCentres(8, {}, false, 640);
    ASSERT_EQ(x.size(), 8u);
    EXPECT_FLOAT_EQ(x[0] - 35, 12);
    EXPECT_FLOAT_EQ(x[7] + 35, 628);
    for (size_t i = 1; i < x.size(); ++i) EXPECT_FLOAT_EQ(x[i] - x[i - 1], 78);

    // Two words of 3 + 4 letters: 24 more before letter 3, the row still centred.
    std::vector<float> y = slotCentres(7, {3}, false, 640);
    EXPECT_FLOAT_EQ(y[3] - y[2], 78 + 24);
    EXPECT_FLOAT_EQ(y[1] - y[0], 78);
    EXPECT_FLOAT_EQ((y[0] - 35 + y[6] + 35) / 2, 320);

    std::vector<float> s = slotCentres(9, {4}, true, 640);
    EXPECT_FLOAT_EQ(s[4] - s[3], 60 + 16);
    EXPECT_FLOAT_EQ((s[0] - 26 + s[8] + 26) / 2, 320);
}

TEST(QuestionKeys, HomesInTwoRowsOfEight) {
    QuestionLayout l = questionLayoutFor(2, false, 1136);
    EXPECT_EQ(keyHomeX(0), 47);
    EXPECT_EQ(keyHomeX(7), 47 + 78 * 7);
    EXPECT_EQ(keyHomeX(8), 47);
    EXPECT_EQ(keyHomeY(3, l), 260);
    EXPECT_EQ(keyHomeY(12, l), 180);
    EXPECT_EQ(tutorialKeyIndex(4, 0), 2);
    EXPECT_EQ(tutorialKeyIndex(5, 4), 5);
}

TEST(QuestionDecoys, DistinctNeverIOrOrKnown) {
    std::mt19937 rng(7);
    const std::string word = "bear";
    for (int round = 0; round < 50; ++round) {
        std::string pool = decoyAlphabet(word, {0, 2});
        EXPECT_EQ(pool.find('b'), std::string::npos);
        EXPECT_EQ(pool.find('a'), std::string::npos);
        EXPECT_NE(pool.find('e'), std::string::npos);  // unknown letters of the word may be decoys
        std::vector<char> letters = drawKeyLetters(pool, rng);
        ASSERT_EQ(letters.size(), 16u);
        std::set<char> seen(letters.begin(), letters.end());
        EXPECT_EQ(seen.size(), 16u);
        EXPECT_FALSE(seen.count('i') || seen.count('o') || seen.count('b') || seen.count('a'));
    }
    // A letter known twice removes one occurrence only (the alphabet has one of each).
    EXPECT_EQ(decoyAlphabet("noon", {0, 3}).size(), 23u);
    EXPECT_EQ(decoyAlphabet("io", {0, 1}).size(), 24u);
}

TEST(QuestionSavedLayout, LettersMustCoverTheWordAsAMultiset) {
    EXPECT_TRUE(savedLayoutCoversWord("abcdefghjklmnpqr", "bad"));
    EXPECT_FALSE(savedLayoutCoversWord("abcdefghjklmnpqr", "add"));  // one "d" only
    EXPECT_FALSE(savedLayoutCoversWord("abcdefghjklmnpqr", "zoo"));
    EXPECT_TRUE(savedLayoutWellFormed(std::string(16, 'a'), std::vector<int>(32, 0)));
    EXPECT_FALSE(savedLayoutWellFormed(std::string(15, 'a'), std::vector<int>(32, 0)));
    EXPECT_FALSE(savedLayoutWellFormed(std::string(16, 'a'), std::vector<int>(31, 0)));
    // Hand-placed letters are not kept.
    EXPECT_EQ(keySaveFor(false, false, 3).state, KEY_STATE_FREE);
    EXPECT_EQ(keySaveFor(false, false, 3).position, -1);
    EXPECT_EQ(keySaveFor(true, false, 2).position, 2);
    EXPECT_EQ(keySaveFor(false, true, -1).state, KEY_STATE_REMOVED);
}

TEST(QuestionClues, EmojiRowsCentredInTheBox) {
    EXPECT_FLOAT_EQ(emojiX(1, 0, 592), 296);
    EXPECT_FLOAT_EQ(emojiX(2, 0, 592), 296 - 100);
    EXPECT_FLOAT_EQ(emojiX(2, 1, 592), 296 + 100);
    EXPECT_FLOAT_EQ(emojiRowFor(2).scale, 1.0f);
    for (int n : {3, 4, 5, 6, 7}) {
        const float mid = (emojiX(n, 0, 592) + emojiX(n, n - 1, 592)) / 2;
        EXPECT_FLOAT_EQ(mid, 296) << n;
    }
    EXPECT_FLOAT_EQ(emojiRowFor(7).spacing, 90);
    EXPECT_FLOAT_EQ(emojiRowFor(6).scale, 0.5f);
    EXPECT_TRUE(lyricsUseOddBox(3));
    EXPECT_FALSE(lyricsUseOddBox(4));
    EXPECT_EQ(puzzleTypeName(0), "Text");
    EXPECT_EQ(puzzleTypeName(2), "Emoji");
    EXPECT_EQ(puzzleTypeName(4), "Image");
}

TEST(QuestionClues, SlideInsEndOnTheCentre) {
    EXPECT_FLOAT_EQ(slideEnd(-100, captionSlideSteps()), 320);
    EXPECT_FLOAT_EQ(slideEnd(924, boxSlideSteps()), 320);
    // The box's bounce after x = 333 is worth exactly -13.
    const std::vector<SlideStep> box = boxSlideSteps();
    EXPECT_FLOAT_EQ(slideEnd(333, std::vector<SlideStep>(box.begin() + 6, box.end())), 320);
}

TEST(QuestionClues, EmojiRowsNeverOverlapAndStayInsideTheBox) {
    // The 592 x 275 box with a margin of 16: every row from one to seven pictures.
    for (int n = 1; n <= 7; ++n) {
        const EmojiFit f = emojiFit(n, 592, 275, 16);
        EXPECT_LE(f.size, 275 - 32) << n;
        EXPECT_GE(f.size, 60) << n;
        const float left = emojiX(n, 0, 592, f.spacing) - f.size / 2;
        const float right = emojiX(n, n - 1, 592, f.spacing) + f.size / 2;
        EXPECT_GE(left, 16 - 0.01f) << n;
        EXPECT_LE(right, 592 - 16 + 0.01f) << n;
        if (n > 1) EXPECT_GE(f.spacing, f.size) << n << ": neighbours overlap";
    }
    // Where the table's row fits it is kept: two pictures of 150 at 200 apart.
    EXPECT_FLOAT_EQ(emojiFit(2, 592, 275, 16).spacing, 200);
    EXPECT_FLOAT_EQ(emojiFit(2, 592, 275, 16).size, 150);
    EXPECT_FLOAT_EQ(emojiFit(1, 592, 275, 16).size, 195);
    EXPECT_FLOAT_EQ(emojiFit(6, 592, 275, 16).spacing, 90);
    EXPECT_LT(emojiFit(7, 592, 275, 16).spacing, 90) << "seven at 90 would leave the box";
    // A picture is fitted by its longer side, whatever its texture size.
    EXPECT_FLOAT_EQ(pictureFitScale(120, 150), 1.25f);
    EXPECT_FLOAT_EQ(pictureFitScale(600, 300), 0.5f);
}

TEST(QuestionClues, LyricLinesSitOnTheLowerMiddleRules) {
    // line-4-box is 196 high with four rules, line-5-box 236 high with five.
    const std::vector<float> four = lyricsRules(196, 4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_FLOAT_EQ(four[0], 196 - 56.5f);
    EXPECT_FLOAT_EQ(four[3], 30);
    struct Case {
        float height;
        int rules, lines;
        std::vector<int> used;
    } cases[] = {{196, 4, 3, {1, 2, 3}}, {196, 4, 1, {2}}, {236, 5, 2, {2, 3}}, {236, 5, 4, {1, 2, 3, 4}}, {196, 4, 5, {}}};
    for (const Case& c : cases) {
        const std::vector<float> rules = lyricsRules(c.height, c.rules);
        const std::vector<float> base = lyricsBaselines(c.height, c.rules, c.lines);
        ASSERT_EQ(base.size(), c.used.size()) << c.lines << " lines";
        for (size_t i = 0; i < base.size(); ++i) EXPECT_FLOAT_EQ(base[i], rules[size_t(c.used[i])]);
    }
}

TEST(QuestionClues, FontShrinksToFitThenStopsAtTheFloor) {
    // A block whose width grows with the size; wraps into more lines past 30.
    auto measure = [](float size) { return TextBlock{size * 14, size * 1.2f * (size > 30 ? 4 : 3), size > 30 ? 4 : 3}; };
    EXPECT_FLOAT_EQ(fitFontSize(36, 24, 2, 528, 166, 3, measure), 30);
    EXPECT_FLOAT_EQ(fitFontSize(36, 24, 2, 1000, 1000, 0, measure), 36);
    EXPECT_FLOAT_EQ(fitFontSize(36, 24, 2, 100, 100, 3, measure), 24) << "nothing fits: the floor";
}

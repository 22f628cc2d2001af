// DailyRulesTest.cpp: the fairness filters of the daily puzzles.
#include <gtest/gtest.h>

#include "tools/daily/lib/DailyRules.h"

using namespace daily;

// Pins down the rules that decide which words and clues a daily puzzle may use, mostly through
// tables whose rows are printed when they fail. The functions work on plain strings and keep no
// state between calls here. The exception is the blocklist, which is loaded from a file once and
// then handed to each check that needs it. The tests cover clues that reveal answers, stems,
// glosses cut down to clues, marked or blocked words, and word shape and title case.
TEST(DailyRules, CluesThatRevealTheirAnswer) {
    struct Case {
        const char* clue;
        const char* answer;
        bool reveals;
    } cases[] = {
        {"Someone who runs", "runner", true},          // same stem
        {"The state of being absent", "absence", true}, // five letters in common
        {"Tall trees of the north", "tree", true},       // prefix of four letters
        {"Small child at play", "children", true},
        {"Frozen ice cream dessert", "icecream", true},  // parts written apart
        {"Denoting a quantity of 12 items", "twelve", true},  // a number word and a digit
        {"A unit of length equal to 1,760 yards", "mile", false},
        {"Domesticated animal that barks", "dog", false},
        {"The coldest season of the year", "winter", false},
        {"Round part that turns on an axle", "wheel", false},
        {"Line of stitches", "lining", true},
        {"To be awake, be there", "wake", true},          // the end of another word
        {"Having good fortune when the dice roll", "controller", false},
        {"Relating to human society", "social", true},    // one stem, two endings
    };
    // The clue goes first and the answer second. Position matters inside a word: "awake" reveals
    // "wake" because it ends with it, while "roll" in the middle of "controller" does not count.
    for (const auto& c : cases) EXPECT_EQ(textGivesAway(c.clue, c.answer), c.reveals) << c.clue << " / " << c.answer;
}

TEST(DailyRules, StemsMeetAcrossEndings) {
    struct Case {
        const char* a;
        const char* b;
    } same[] = {{"running", "run"}, {"baker", "bake"}, {"ponies", "pony"}, {"boxes", "box"}, {"walked", "walk"}};
    // The two stems are compared with each other, not with a spelled-out result, so a stem need
    // not be a real word.
    for (const auto& c : same) EXPECT_EQ(stem(c.a), stem(c.b)) << c.a << " / " << c.b;
    // Words that differ only in a vowel must keep separate stems.
    EXPECT_NE(stem("ring"), stem("rung"));
}

// Parentheses and whatever follows a semicolon are dropped, then the first letter is raised. A
// verb also gains "To": "move fast by using one's feet; ..." becomes "To move fast by using one's
// feet". A gloss that is nothing but a parenthesis leaves an empty clue.
TEST(DailyRules, GlossesBecomeShortClues) {
    struct Case {
        const char* gloss;
        char pos;
        const char* clue;
    } cases[] = {
        {"move fast by using one's feet; \"Don't run--you'll be out of breath\"", 'v', "To move fast by using one's feet"},
        {"a member of the genus Canis (probably descended from the common wolf) that has been domesticated",
         'n', "A member of the genus Canis that has been domesticated"},
        {"(plural) the act of lending ; something", 'n', "The act of lending"},
        {"(usually plural)", 'n', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(clueFromGloss(c.gloss, c.pos), c.clue) << c.gloss;
}

TEST(DailyRules, MarkedSensesAndWordsAreTurnedAway) {
    for (const char* d : {"slang", "ethnic_slur", "disparagement", "obscenity", "trade_name", "archaism"})
        EXPECT_TRUE(isMarkedUsage(d)) << d;
    for (const char* d : {"figure_of_speech", "united_kingdom", ""}) EXPECT_FALSE(isMarkedUsage(d)) << d;
    EXPECT_TRUE(glossIsMarked("an offensive term for a policeman"));
    // The marking word is recognised with a capital letter too.
    EXPECT_TRUE(glossIsMarked("Informal word for a father"));
    EXPECT_FALSE(glossIsMarked("a man who is a father"));

    const auto blocklist = loadBlocklist(DAILY_DATA "/blocklist.txt");
    // With an empty list nothing would be blocked, and the checks for harmless words below would
    // pass without testing anything.
    ASSERT_FALSE(blocklist.empty());
    for (const char* w : {"murder", "killing", "drugs", "stupid"}) EXPECT_TRUE(isBlocked(w, blocklist)) << w;
    for (const char* w : {"kitten", "garden", "music"}) EXPECT_FALSE(isBlocked(w, blocklist)) << w;
    // One blocked word anywhere in a clue is enough to turn away the whole text.
    EXPECT_TRUE(textIsBlocked("Spiritual being attendant upon God", blocklist));
    EXPECT_FALSE(textIsBlocked("A sweet yellow fruit", blocklist));
}

TEST(DailyRules, WordShapeAndLabels) {
    EXPECT_TRUE(isPlainWord("cat"));
    EXPECT_TRUE(isPlainWord("elephant"));
    // Three letters (cat) and eight (elephant) pass, while two (ox) and nine (elephants) do not.
    // The others fail on a hyphen, an underscore, a capital or digits.
    for (const char* w : {"ox", "elephants", "x-ray", "ice_cream", "Paris", "r2d2"}) EXPECT_FALSE(isPlainWord(w)) << w;
    EXPECT_EQ(titleCase("pot of food"), "Pot of Food");
    // A small word stays lower case inside a label but is raised when it comes first.
    EXPECT_EQ(titleCase("of mice"), "Of Mice");
    EXPECT_EQ(titleCase("hot beverage"), "Hot Beverage");
}

// ClueChecksTest.cpp: giveaways, spelling and repeats across categories, as a player meets them.
#include <gtest/gtest.h>

#include "tools/content/lib/ClueChecks.h"

using namespace content;

namespace {

// Joins the faults one per line for the failure messages below, so a failed expectation shows what
// the checker did report. An empty list gives an empty string.
std::string listFaults(const std::vector<Fault>& faults) {
    std::string out;
    for (const auto& f : faults) out += f.describe() + "\n";
    return out;
}

// True when one single fault matches category, level and answer exactly and holds part anywhere in
// its message. All four tests run on the same fault, so the right message on the wrong word does
// not count. Other faults in the list are ignored, which lets a case pin one fault of a level that
// yields several.
bool has(const std::vector<Fault>& faults, const std::string& category, int level, const std::string& answer,
         const std::string& part) {
    for (const auto& f : faults)
        if (f.category == category && f.level == level && f.answer == answer && f.message.find(part) != std::string::npos)
            return true;
    return false;
}

// --- one clue against its own answer -------------------------------------------------------

struct GiveawayCase {
    const char* text;
    const char* answer;
    const char* word;  // the word reported, "" when the clue is fair
};

// Holds no state; it exists so that TEST_P can run once for each GiveawayCase.
class Giveaway : public ::testing::TestWithParam<GiveawayCase> {};

TEST_P(Giveaway, IsFoundOrNot) {
    const GiveawayCase& c = GetParam();
    // The whole reported word is compared, so a case also fixes which form is named: "Streaming"
    // for "Stream" must give STREAMING, while "Game shows" for "Game" must give GAME. A fair clue
    // must give the empty string.
    EXPECT_EQ(giveawayIn(c.text, c.answer), c.word) << "'" << c.text << "' for " << c.answer;
}

// Expected words are in upper case with accents and hyphens gone, as in PELE and A TEAM. DANCING
// does not contain DANCE, so that row fails under a plain substring search. CATS counts against
// "Cat" but "Catch" does not: a shared beginning alone is no giveaway. Test names come from the
// row's position, so the "Streaming" row is Case6, and a row inserted above it renumbers it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Giveaway,
    ::testing::Values(
        // The answer itself, in any case and any punctuation.
        GiveawayCase{"\"Tour de France\" is this kind of long race", "Tour", "TOUR"},
        GiveawayCase{"\"___ Duran\", the band of \"Hungry Like the Wolf\"", "Duran", "DURAN"},
        GiveawayCase{"Couch potato", "Couch", "COUCH"},
        GiveawayCase{"Magic shows", "Magic", "MAGIC"},
        GiveawayCase{"Gold rush", "Gold", "GOLD"},
        GiveawayCase{"a brick wall, then a hammer", "Wall", "WALL"},
        // A longer form of the answer or of its stem.
        GiveawayCase{"Streaming", "Stream", "STREAMING"},
        GiveawayCase{"Recording", "Record", "RECORDING"},
        GiveawayCase{"Game shows", "Game", "GAME"},
        GiveawayCase{"Trends", "Trend", "TRENDS"},
        GiveawayCase{"Maths", "Math", "MATHS"},
        GiveawayCase{"a woman dancing", "Dance", "DANCING"},
        GiveawayCase{"Spy films", "Spy", "SPY"},
        GiveawayCase{"Big cats", "Cat", "CATS"},
        // Accents fold, parts of an answer count, and so does the answer split over words.
        GiveawayCase{"Pelé, the Brazilian", "Pele", "PELE"},
        GiveawayCase{"Star Trek", "Star Wars", "STAR"},
        GiveawayCase{"the A-Team van", "A team", "A TEAM"},
        // Fair: a short answer inside an unrelated word, or nothing of the answer at all.
        GiveawayCase{"Catch the ball", "Cat", ""},
        GiveawayCase{"Iceland's capital", "Ice", ""},
        GiveawayCase{"Capital of Italy, home of the Colosseum", "Rome", ""},
        GiveawayCase{"a sky-coloured circle, a saxophone and a crying face", "Blues", ""},
        GiveawayCase{"Fish of the Niçoise salad", "Tuna", ""}),
    [](const ::testing::TestParamInfo<GiveawayCase>& info) { return "Case" + std::to_string(info.index); });

// One clue text and the exact result wanted for it. The result is lower case whatever the case in
// the text, and "" means that no American form is found.
struct SpellingCase {
    const char* text;
    const char* found;
};

class Spelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(Spelling, AmericanFormsAreNamedWithTheirBritishOnes) {
    // The text is printed on failure because the test name holds only the row number.
    EXPECT_EQ(americanSpellingIn(GetParam().text), GetParam().found) << GetParam().text;
}

// "Her favorite color" has two American forms, yet just the first one in the text is expected
// back. The last two rows guard against false alarms: British words such as "centre", "programme"
// and "theatre" must pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, Spelling,
    ::testing::Values(SpellingCase{"Her favorite color", "favorite -> favourite"},
                      SpellingCase{"Chunky tomato and chili dip", "chili -> chilli"},
                      SpellingCase{"Center of the solar system", "center -> centre"},
                      SpellingCase{"Omelet", "omelet -> omelette"},
                      SpellingCase{"The star at the centre, in a grey sky", ""},
                      SpellingCase{"Colourful programme on the theatre", ""}),
    [](const ::testing::TestParamInfo<SpellingCase>& info) { return "Case" + std::to_string(info.index); });

// --- one level: each clue against every answer of the level --------------------------------

ClueRecord text(const char* cat, int level, const char* answer, const char* clue, const char* caption = "Things") {
    // The picture row and the description stay at their defaults, which makes this a plain text
    // clue. The default caption "Things" holds none of the answers used here, so a caption fault
    // can only come from a case that passes its own caption.
    ClueRecord r;
    r.category = cat;
    r.level = level;
    r.answer = answer;
    r.text = clue;
    r.caption = caption;
    return r;
}

// Counterpart of text() for picture clues: the clue text stays at its default, and describe
// carries the words that a check can read. Entries of row are references such as "emoji:🐻" or
// "flag:jp".
ClueRecord picture(const char* cat, int level, const char* answer, std::vector<std::string> row, const char* describe,
                   const char* caption = "Things") {
    ClueRecord r;
    r.category = cat;
    r.level = level;
    r.answer = answer;
    r.pictures = std::move(row);
    r.describe = describe;
    r.caption = caption;
    return r;
}

// The records of one level and one fault that must be among those reported. The name becomes part
// of the gtest name, so it must be unique in the table and hold no spaces or punctuation.
struct LevelCase {
    const char* name;
    std::vector<ClueRecord> level;
    const char* answer;   // the word the fault is reported on
    const char* message;  // part of its message
};

class UnfairLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(UnfairLevel, IsReportedOnTheWord) {
    const LevelCase& c = GetParam();
    // The whole level goes in at once, because a clue is judged against the answers of its
    // neighbours as well as its own.
    const auto faults = checkFairness(c.level);
    // Category "geo" and level 0 are fixed here, so each case must build its records with those
    // two values or its fault will never match.
    EXPECT_TRUE(has(faults, "geo", 0, c.answer, c.message)) << "expected on " << c.answer << ": " << c.message << "\ngot:\n"
                                                           << listFaults(faults);
}

// The fault belongs to the word whose clue, caption or answer does the damage, not to the word
// given away. With Rome and Italy side by side it is Rome that is reported, since Rome's clue says
// "Italy". In the Retweet case no clue is involved: the longer answer itself contains the shorter
// one. Spelling is checked in answers as well as in clues, hence the Donut case.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnfairLevel,
    ::testing::Values(
        LevelCase{"OwnAnswerInTheClue", {text("geo", 0, "Tour", "\"Tour de France\" is this kind of race")}, "Tour",
                  "the clue gives the answer away"},
        LevelCase{"OwnAnswerInTheCaption", {text("geo", 0, "Stream", "Watch a show online", "Streaming")}, "Stream",
                  "the caption gives the answer away ('STREAMING')"},
        LevelCase{"OwnAnswerInTheDescription", {picture("geo", 0, "Duck", {"emoji:🦆"}, "a duck")}, "Duck",
                  "the description gives the answer away"},
        LevelCase{"CapitalBesideItsCountry",
                  {text("geo", 0, "Rome", "Capital of Italy, home of the Colosseum"), text("geo", 0, "Italy", "Boot-shaped land")},
                  "Rome", "gives away 'Italy', another answer of the level"},
        LevelCase{"CaptionNamingAnotherAnswer",
                  {text("geo", 0, "Jedi", "Knight who uses the Force", "Star Wars"), text("geo", 0, "Star Wars", "Saga of 1977")},
                  "Jedi", "the caption gives away 'Star Wars'"},
        LevelCase{"EweBesideSheep", {text("geo", 0, "Ewe", "Female sheep"), picture("geo", 0, "Sheep", {"emoji:🐑"}, "a woolly animal")},
                  "Ewe", "gives away 'Sheep'"},
        LevelCase{"OprahBesideHost", {text("geo", 0, "Oprah", "Talk-show host"), text("geo", 0, "Host", "Welcomes the guests")},
                  "Oprah", "gives away 'Host'"},
        LevelCase{"AnswerHoldingAnother", {text("geo", 0, "Retweet", "Pass on a post"), text("geo", 0, "Tweet", "Short post")},
                  "Retweet", "the answer holds 'Tweet'"},
        LevelCase{"AmericanSpelling", {text("geo", 0, "Rainbow", "Arc of every color")}, "Rainbow", "American spelling (color -> colour)"},
        LevelCase{"AmericanAnswer", {text("geo", 0, "Donut", "Ring of fried dough")}, "Donut", "the answer uses an American spelling"}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// The list mixes two levels in one call, so checkFairness has to group the records by level
// itself. Japan's record also shows that a caption and a description may share a word with each
// other, here "Flags" and "flag", as long as neither holds an answer.
TEST(FairLevel, HasNoFaultAndOtherLevelsDoNotMix) {
    // ITALY is an answer of level 1 only, so "Italy" in a level-0 clue gives nothing away.
    const std::vector<ClueRecord> clues = {
        text("geo", 0, "Rome", "Capital city of the Colosseum and the Trevi Fountain"),
        picture("geo", 0, "Japan", {"flag:jp"}, "a white flag with a red disc in the middle", "Flags"),
        text("geo", 0, "Milan", "Fashion city of Italy"),
        text("geo", 1, "Italy", "Boot-shaped land of pasta"),
    };
    const auto faults = checkFairness(clues);
    EXPECT_TRUE(faults.empty()) << listFaults(faults);
}

// --- every category of the game together --------------------------------------------------

struct AcrossCase {
    const char* name;
    std::vector<ClueRecord> clues;
    // Category and answer name the record that the fault must sit on, which is the last one in
    // clues in each case below. The message may quote the earlier record.
    const char* category;
    const char* answer;
    const char* message;
};

class RepeatAcrossCategories : public ::testing::TestWithParam<AcrossCase> {};

TEST_P(RepeatAcrossCategories, IsReportedOnTheLaterUse) {
    const AcrossCase& c = GetParam();
    const auto faults = checkAcrossCategories(c.clues);
    bool found = false;
    // The level is not compared, because an AcrossCase does not carry one; has() would need it.
    for (const auto& f : faults) found |= f.category == c.category && f.answer == c.answer && f.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "expected " << c.category << " '" << c.answer << "': " << c.message << "\ngot:\n" << listFaults(faults);
}

// The two Darwin texts differ in capitals and in a doubled space, so the comparison must ignore
// both. Bear and Yogi clash because their whole rows are equal. The Hulk rows share one picture of
// two, which is a fault because the answer recurs as well. The Cheers clues are not equal but
// share "Boston", "bar" and "sitcom". Bell passes the limit at its third category, so the third
// record gets the fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, RepeatAcrossCategories,
    ::testing::Values(
        AcrossCase{"SameClueText",
                   {text("celebrities", 0, "Darwin", "Naturalist who wrote On the Origin of Species"),
                    text("science", 5, "Darwin", "Naturalist who wrote  on the origin of species")},
                   "science", "Darwin", "the clue text is also the clue of celebrities level 0 'Darwin'"},
        AcrossCase{"SamePictureRowForAnotherAnswer",
                   {picture("animals", 4, "Bear", {"emoji:🐻"}, "a furry face"), picture("television", 9, "Yogi", {"emoji:🐻"}, "a furry face")},
                   "television", "Yogi", "the picture row is also the clue of animals level 4 'Bear'"},
        AcrossCase{"RecurringAnswerSharingAPicture",
                   {picture("popculture", 2, "Hulk", {"emoji:💪", "emoji:🟢"}, "an arm and a circle"),
                    picture("television", 7, "Hulk", {"emoji:😡", "emoji:🟢"}, "a face and a circle")},
                   "television", "Hulk", "with the same picture emoji:🟢"},
        AcrossCase{"RecurringAnswerWithAlikeClue",
                   {text("80s", 7, "Cheers", "Boston bar sitcom where everybody knows your name"),
                    text("television", 5, "Cheers", "Sitcom set in a Boston bar")},
                   "television", "Cheers", "the clue is too close to the clue of 80s level 7 'Cheers'"},
        AcrossCase{"AnswerInThreeCategories",
                   {text("history", 7, "Bell", "Cracked symbol of liberty in Philadelphia"),
                    text("music", 3, "Bell", "Percussion that rings"),
                    text("social", 3, "Bell", "Icon of your notifications")},
                   "social", "Bell", "used in 3 categories"},
        // A downloadable category joins the same check simply by being in the set.
        AcrossCase{"DownloadedCategoryJoins",
                   {text("movies", 0, "Cast", "Everyone on screen in a film"), text("tv", 3, "Cast", "Everyone who appears in a show"),
                    text("space_pack", 2, "Cast", "Plaster for a broken arm")},
                   "space_pack", "Cast", "at most 2 may share it"}),
    [](const ::testing::TestParamInfo<AcrossCase>& info) { return std::string(info.param.name); });

// The fair side of the recurrence rule: each answer is used in two categories, the most that is
// allowed. The two star pictures are different emoji, so looking alike is no clash, and neither is
// the word "shape" that both descriptions share.
TEST(AcrossCategories, AnAnswerMayRecurOnceWithItsOwnClueAndPictures) {
    const std::vector<ClueRecord> clues = {
        text("geography", 8, "Oasis", "Green spot with water in the middle of a desert"),
        text("music", 6, "Oasis", "Manchester band of the Gallagher brothers"),
        picture("movies", 0, "Star", {"emoji:🌟"}, "a glowing shape"),
        picture("nature", 2, "Star", {"emoji:⭐"}, "a yellow shape"),
    };
    const auto faults = checkAcrossCategories(clues);
    EXPECT_TRUE(faults.empty()) << listFaults(faults);
}

}  // namespace

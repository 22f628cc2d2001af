// ClueChecks.h: fairness of clues read as a player would: giveaways, spelling, and repeats
// across every category of the game.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "content/format/LevelFile.h"
#include "tools/content/lib/Authoring.h"
#include "tools/content/lib/Validator.h"

namespace content {

// One clue as the player meets it, whatever file it came from (authored category, built level
// file, a generated daily puzzle), so that any set of levels can be checked together.
struct ClueRecord {
    std::string category;
    int level = -1;
    int word = -1;
    std::string answer;                 // as written (spaces allowed)
    std::string text;                   // text clue, or the lyrics lines joined by " / "
    std::string caption;
    std::string describe;
    std::vector<std::string> pictures;  // the picture row, in display order
};

std::vector<ClueRecord> cluesOf(const AuthoredCategory& category);
std::vector<ClueRecord> cluesOf(const std::string& id, const LevelFile& file);

// Upper-case words of a text: letters A-Z only, Latin accents folded ("Pelé" gives "PELE").
std::vector<std::string> clueTokens(std::string_view text);

// The word of a clue that gives the answer away: the answer itself, a form of it or of its stem
// ("Streaming" for STREAM, "Trends" for TREND, "Maths" for MATH), a part of a multi-word answer
// ("Star" for STAR WARS), or the answer split over neighbouring words ("Mr T" for MRT). Empty
// when none does.
std::string giveawayIn(std::string_view text, const std::string& answer);

// The American spelling a text uses, with its British form ("color -> colour"); empty when none.
std::string americanSpellingIn(std::string_view text);

// Within each level of the records: a clue, caption or description holding its own answer or
// another answer of the level; an answer containing another answer of the level (RETWEET and
// TWEET); American spellings.
std::vector<Fault> checkFairness(const std::vector<ClueRecord>& clues);

// Over every record given (all categories of the game, and any that join later): no clue text
// and no picture row used twice; an answer in at most two categories, and no two of its clues
// share a picture or read alike (two or more meaning words in common).
std::vector<Fault> checkAcrossCategories(const std::vector<ClueRecord>& clues);

inline constexpr int kMaxCategoriesPerAnswer = 2;

}  // namespace content

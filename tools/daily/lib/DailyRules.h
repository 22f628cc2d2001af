// DailyRules.h: the fairness filters of the daily puzzles, as plain functions over words and clues.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace daily {

// Why a candidate word or clue was turned away; the generator counts each with one example.
enum class Reject {
    None,
    NotPlainWord,     // not 3-8 lower-case letters (hyphens, spaces, digits, too long for the board)
    Rare,             // too few tagged uses in the corpora: not a common word
    ProperNoun,       // written with a capital (a name), and nothing in the clue names it
    Inflected,        // a plural or a verb form of another lemma
    Blocked,          // on the blocklist of offensive or unsuitable words
    MarkedUsage,      // WordNet marks the sense as slang, vulgar, a slur, disparaging, archaic or a trade name
    MarkedGloss,      // the definition itself calls the sense offensive, vulgar or slang
    ClueLength,       // the definition is too long for the question screen, or too short
    GivesAway,        // the clue holds the answer or its stem
    AmericanSpelling, // the definition spells the American way ("color"); the game writes British
    NamesOther,       // the clue holds another answer of the same puzzle
    MonthRepeat,      // the answer is already in another puzzle of the month
    NoArtwork,        // no picture for the emoji or flag in the installed artwork
};
const char* rejectName(Reject r);
std::vector<Reject> allRejects();

inline constexpr int kMinLetters = 3;
inline constexpr int kMaxLetters = 8;
inline constexpr int kMaxClueChars = 72;

// Lower-case words of a text, split on anything that is not a letter.
std::vector<std::string> wordsOf(std::string_view text);
// A crude English stem: strips the common endings (-s, -es, -ies, -ed, -ing, -er, -ly, ...).
std::string stem(const std::string& word);
// Whether `token` (a word of a clue) reveals `answer`: the same word, the same stem, one a
// the start or the end of the other (four letters or more), or five leading letters in common.
bool revealsWord(const std::string& token, const std::string& answer);
// Whether any word of the text reveals the answer (letters only, any case).
// A number word ("twelve") is also given away by any digit in the text.
bool textGivesAway(std::string_view text, const std::string& answer);

// 3 to 8 lower-case letters a-z.
bool isPlainWord(const std::string& word);

// The blocklist: one word a line, '#' comments. A word is blocked when it, or its stem, is
// listed; a clue is blocked when any of its words is.
std::set<std::string> loadBlocklist(const std::string& path);
bool isBlocked(const std::string& word, const std::set<std::string>& blocklist);
bool textIsBlocked(std::string_view text, const std::set<std::string>& blocklist);

// Usage domains that disqualify a sense ("slang", "ethnic_slur", "trade_name", "archaism", ...).
bool isMarkedUsage(const std::string& domainWord);
// A definition that calls its own sense offensive.
bool glossIsMarked(std::string_view gloss);

// The definition as a clue: the text before the first ';', without parentheses, examples or
// doubled spaces, with a capital first letter; verbs get "To " in front. Empty when nothing is left.
std::string clueFromGloss(const std::string& gloss, char pos);

// Title case of a name: "hot beverage" -> "Hot Beverage".
std::string titleCase(const std::string& s);

}  // namespace daily

// DailyRules.cpp: word shape, stems, giveaways, blocklist and clue cleaning.
#include "tools/daily/lib/DailyRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>

namespace daily {

// Decides whether a word is fit to be an answer and whether a clue is fair to it, and shapes
// dictionary definitions into clues. The clue checks split their text with wordsOf and compare
// lower-case words; stem and revealsWord widen an exact match to related forms, and textGivesAway
// runs that comparison over a whole clue. The functions share no changing state, but the blocklist
// checks need the set that loadBlocklist returns.
const char* rejectName(Reject r) {
    switch (r) {
    case Reject::None: return "accepted";
    case Reject::NotPlainWord: return "not a plain word of 3-8 letters";
    case Reject::Rare: return "not a common word";
    case Reject::ProperNoun: return "proper noun";
    case Reject::Inflected: return "plural or verb form";
    case Reject::Blocked: return "blocklist";
    case Reject::MarkedUsage: return "marked slang, slur, archaic or trade name";
    case Reject::MarkedGloss: return "definition calls itself offensive";
    case Reject::ClueLength: return "clue too long or too short";
    case Reject::GivesAway: return "clue holds the answer or its stem";
    case Reject::AmericanSpelling: return "definition in American spelling";
    case Reject::NamesOther: return "clue holds another answer of the puzzle";
    case Reject::MonthRepeat: return "answer already used that month";
    case Reject::NoArtwork: return "no artwork for the picture";
    }
    return "?";
}

// The order here is the order of the rows in FilterLog::table. None is left out because it marks a
// pass; a reason added to Reject must be added here too, or its count will be missing from the
// table.
std::vector<Reject> allRejects() {
    return {Reject::NotPlainWord, Reject::Rare,      Reject::ProperNoun, Reject::Inflected,  Reject::Blocked,
            Reject::MarkedUsage,  Reject::MarkedGloss, Reject::ClueLength, Reject::GivesAway, Reject::AmericanSpelling,
            Reject::NamesOther,
            Reject::MonthRepeat,  Reject::NoArtwork};
}

// Apostrophes, digits and hyphens end a word, so "don't" becomes "don" and "t". The casts to
// unsigned char matter because the character functions are undefined for negative values, which
// UTF-8 bytes can give.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    // A word at the very end of the text has no separator after it, so it is added here.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string stem(const std::string& word) {
    static const std::pair<const char*, const char*> endings[] = {
        {"ational", "ate"}, {"ization", "ize"}, {"fulness", "ful"}, {"ousness", "ous"}, {"iveness", "ive"},
        {"ations", "ate"}, {"ation", "ate"}, {"nesses", ""}, {"ness", ""}, {"ments", ""}, {"ment", ""},
        {"ingly", ""}, {"ings", ""}, {"ing", ""}, {"ies", "y"}, {"ied", "y"}, {"iers", "y"}, {"ier", "y"},
        {"ety", ""}, {"ity", ""}, {"ers", ""}, {"er", ""}, {"est", ""}, {"edly", ""}, {"ed", ""}, {"ally", ""},
        {"al", ""}, {"ly", ""}, {"es", ""}, {"s", ""},
        {"e", ""},
    };
    std::string w = word;
    // The first ending that fits wins, so a longer ending must stand before its own tail:
    // "markedly" loses "edly" and gives "mark", while "ly" first would leave "marked".
    for (auto [end, repl] : endings) {
        const size_t n = std::char_traits<char>::length(end);
        // At least three letters must stay in front of the ending, so "king" and "bed" are left
        // whole. A stem need not be a word: "making" and "make" both give "mak", which is enough
        // for a match.
        if (w.size() > n + 2 && w.compare(w.size() - n, n, end) == 0) {
            w = w.substr(0, w.size() - n) + repl;
            break;
        }
    }
    // A doubled final consonant left by -ing/-ed/-er: "running" -> "runn" -> "run".
    if (w.size() >= 4 && w[w.size() - 1] == w[w.size() - 2] && !std::strchr("aeiouls", w.back())) w.pop_back();
    // Double l and s are kept, so "calling" and "call" both give "call".
    return w;
}

// Both words must already be in lower case, since the comparisons are exact. An empty word reveals
// nothing.
bool revealsWord(const std::string& token, const std::string& answer) {
    if (token.empty() || answer.empty()) return false;
    if (token == answer) return true;
    const std::string st = stem(token), sa = stem(answer);
    if (st.size() >= 3 && st == sa) return true;
    const std::string& shorter = token.size() < answer.size() ? token : answer;
    const std::string& longer = token.size() < answer.size() ? answer : token;
    // Four letters or more opening or closing the other word: "tree" in "trees", "wake" in
    // "awake" (but not "roll" inside "controller").
    if (shorter.size() >= 4 && (longer.compare(0, shorter.size(), shorter) == 0 ||
                                longer.compare(longer.size() - shorter.size(), shorter.size(), shorter) == 0))
        return true;
    // Counts the shared opening letters, stopping at the end of the shorter word so both indexes
    // stay in range. "decorate" and "decorum" share "decor", five letters, and so count as
    // revealing.
    size_t common = 0;
    while (common < shorter.size() && token[common] == answer[common]) ++common;
    return common >= 5;
}

bool textGivesAway(std::string_view text, const std::string& answer) {
    std::string a;
    for (char c : answer)
        if (std::isalpha(static_cast<unsigned char>(c))) a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::set<std::string> numberWords = {
        "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
        "thirteen", "fifteen", "twenty", "thirty", "forty", "fifty", "hundred", "thousand", "million", "dozen", "zero"};
    // Digits are looked for in the raw text because wordsOf drops them. The digit need not match
    // the number: any one rules out a clue for "twelve".
    if (numberWords.count(a) && std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    for (const auto& w : wordsOf(text))
        if (revealsWord(w, a)) return true;
    // A multi-part answer written as one word in the clue ("ice cream" in "icecream").
    std::string joined;
    // Joining the words also catches an answer split in the clue, such as "sunset" in "sun set".
    // The five-letter minimum avoids chance hits across a gap, such as "hen" in "the night".
    for (const auto& w : wordsOf(text)) joined += w;
    return a.size() >= 5 && joined.find(a) != std::string::npos;
}

bool isPlainWord(const std::string& word) {
    if (word.size() < static_cast<size_t>(kMinLetters) || word.size() > static_cast<size_t>(kMaxLetters)) return false;
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A file that cannot be opened gives an empty set and no error. Entries are lowered and split like
// any text, so a hyphenated entry is stored as separate words.
std::set<std::string> loadBlocklist(const std::string& path) {
    std::set<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        for (const auto& w : wordsOf(line)) out.insert(w);
    }
    return out;
}

bool isBlocked(const std::string& word, const std::set<std::string>& blocklist) {
    return blocklist.count(word) > 0 || blocklist.count(stem(word)) > 0;
}

bool textIsBlocked(std::string_view text, const std::set<std::string>& blocklist) {
    for (const auto& w : wordsOf(text))
        if (blocklist.count(w)) return true;
    return false;
}

bool isMarkedUsage(const std::string& d) {
    static const char* const marked[] = {"slang",      "vulgarism",     "obscenity", "ethnic_slur",    "disparagement",
                                         "derogation", "profanity",     "intensifier", "trade_name",   "trademark",
                                         "archaism",   "colloquialism", "plural",      "combining_form", "acronym",
                                         "abbreviation", "street_name", "euphemism"};
    return std::any_of(std::begin(marked), std::end(marked), [&](const char* m) { return d == m; });
}

// Callers pass the gloss up to its first quotation mark, so a word such as "informal" inside an
// example sentence does not count against the sense.
bool glossIsMarked(std::string_view gloss) {
    for (const auto& w : wordsOf(gloss))
        if (w == "offensive" || w == "vulgar" || w == "obscene" || w == "derogatory" || w == "slang" ||
            w == "disparaging" || w == "pejorative" || w == "contemptuous" || w == "informal")
            return true;
    return false;
}

// For a verb, "move fast (on foot) , as in a race; ..." is cut at the semicolon, loses the
// parenthesis, the doubled space and the space before the comma, and becomes "To move fast, as in
// a race".
std::string clueFromGloss(const std::string& gloss, char pos) {
    std::string t = gloss.substr(0, gloss.find(';'));
    std::string out;
    int depth = 0;
    for (char c : t) {
        // Depth stops at zero so that a stray closing bracket cannot push it negative, which would
        // drop the rest of the text. A bracket left open by the cut at ';' drops everything after
        // it.
        if (c == '(') ++depth;
        else if (c == ')') depth = std::max(0, depth - 1);
        else if (depth == 0 && c != '"' && c != '`') out += c;
    }
    std::string squeezed;
    for (char c : out) {
        if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
        squeezed += c;
    }
    while (!squeezed.empty() && (squeezed.back() == ' ' || squeezed.back() == ',' || squeezed.back() == ':')) squeezed.pop_back();
    // Spaces left before punctuation by a removed parenthesis.
    std::string tidy;
    for (size_t i = 0; i < squeezed.size(); ++i) {
        if (squeezed[i] == ' ' && i + 1 < squeezed.size() && (squeezed[i + 1] == ',' || squeezed[i + 1] == '.')) continue;
        tidy += squeezed[i];
    }
    // This must come before the prefix and the capital: an empty verb gloss would otherwise become
    // a bare "To ", and there would be no first letter to raise.
    if (tidy.empty()) return tidy;
    if (pos == 'v') tidy = "To " + tidy;
    tidy[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tidy[0])));
    return tidy;
}

std::string titleCase(const std::string& s) {
    // Short joining words stay in lower case: "Pot of Food", "Cloud with Snow".
    static const std::set<std::string> small = {"of", "with", "without", "and", "the", "a", "an", "in", "on", "for", "to"};
    std::string out, word;
    // While out is empty the word is the first one, so it gets its capital even when it is a small
    // word: "the end" becomes "The End".
    auto flush = [&] {
        if (!word.empty() && (out.empty() || !small.count(word)))
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        out += word;
        word.clear();
    };
    for (char c : s) {
        if (c == ' ' || c == '-') {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

}  // namespace daily

// Authoring.h: the category files authors write (words and clues, no cell positions).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct AuthoredWord {
    std::string answer;                  // as written: letters and single spaces
    std::string kind;                    // text, lyrics, image, emojis, gif
    std::string text;                    // text clues
    std::vector<std::string> lines;      // lyrics clues
    std::vector<std::string> pictures;   // "emoji:..." or "flag:xx"
    std::vector<double> frameTimes;      // gif clues
    std::string caption;
    std::string describe;
    std::vector<std::string> problems;   // members of the wrong type, found while reading

    std::string letters() const;         // upper case, spaces removed
};

struct AuthoredLevel {
    std::vector<AuthoredWord> words;
};

struct AuthoredCategory {
    std::string id, title, desc, icon;
    uint32_t seed = 1;
    std::vector<AuthoredLevel> levels;
    std::vector<std::string> problems;   // category-level members missing or of the wrong type
    std::string source;                  // file the category came from
};

// Reads one category file. False only when the text is not a JSON object; everything else
// (missing or mistyped members) is recorded in "problems" for the validator to report.
bool parseAuthoredCategory(std::string_view json, AuthoredCategory& out, std::string* error = nullptr);
bool loadAuthoredCategory(const std::string& path, AuthoredCategory& out, std::string* error = nullptr);

// The tutorial words: the word numbers of level 0 that must lie across and down.
struct TutorialWords {
    const char* category;
    int across;
    int down;
};
const std::vector<TutorialWords>& tutorialTable();
const TutorialWords* tutorialWordsOf(std::string_view category);

}  // namespace content

// CommandLine.h: splits one automation command into words (double quotes group, \" escapes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct CommandLine {
    std::string text;                  // the line without its end-of-line
    std::vector<std::string> words;    // unquoted words
    std::vector<size_t> starts;        // where each word starts in text

    size_t size() const { return words.size(); }
    const std::string& operator[](size_t i) const { return words[i]; }
    // The rest of the line from word i on, as written (a lone quoted word is unquoted), so
    // `set name string two words` keeps its space. "" when there is no word i.
    std::string rest(size_t i) const;
    // Words from i on.
    std::vector<std::string> from(size_t i) const;
};

// False (with a message) on an unterminated quote. Blank lines give no words.
bool parseCommandLine(const std::string& line, CommandLine& out, std::string& error);

// Whole-word number parsing: false when the word is not exactly a number of that kind.
bool parseDoubleWord(const std::string& w, double& out);
bool parseIntWord(const std::string& w, long long& out);
bool parseUintWord(const std::string& w, uint32_t& out);

}  // namespace eng

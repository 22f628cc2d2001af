// CommandLine.cpp: word splitting and strict number parsing for automation commands.
#include "engine/automation/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {
// Splits a command line into words and remembers where each one began, so a handler can take
// either the unquoted words or the tail of the line as typed. parseCommandLine fills text, words
// and starts together, and rest and from read them back by word index. The number parsers at the
// end succeed when the whole word is consumed, so trailing letters or blanks make them fail.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string CommandLine::rest(size_t i) const {
    if (i >= words.size()) return "";
    // The last word comes back unquoted; with more words after it the raw text is returned
    // instead, quotes and backslashes included.
    if (i + 1 == words.size()) return words[i];
    size_t end = text.size();
    while (end > starts[i] && isSpace(text[end - 1])) --end;
    return text.substr(starts[i], end - starts[i]);
}

std::vector<std::string> CommandLine::from(size_t i) const {
    if (i >= words.size()) return {};
    return std::vector<std::string>(words.begin() + long(i), words.end());
}

bool parseCommandLine(const std::string& line, CommandLine& out, std::string& error) {
    out = CommandLine();
    out.text = line;
    while (!out.text.empty() && (out.text.back() == '\n' || out.text.back() == '\r')) out.text.pop_back();
    const std::string& t = out.text;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i >= t.size()) break;
        out.starts.push_back(i);
        std::string w;
        if (t[i] == '"') {
            ++i;
            bool closed = false;
            while (i < t.size()) {
                char c = t[i++];
                if (c == '\\' && i < t.size()) {
                    char e = t[i++];
                    // After a backslash, n and t become newline and tab and other characters stand
                    // for themselves, which gives \" and \\.
                    w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            // On this exit starts already holds the open word's position but words does not, so
            // out must not be used.
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < t.size() && !isSpace(t[i])) w += t[i++];
        }
        out.words.push_back(std::move(w));
    }
    return true;
}

bool parseDoubleWord(const std::string& w, double& out) {
    if (w.empty() || isSpace(w[0])) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(w.c_str(), &end);
    // ERANGE rejects overflow such as 1e999, and isfinite rejects the words inf and nan, which
    // strtod accepts.
    return end == w.c_str() + w.size() && errno != ERANGE && std::isfinite(out);
}

bool parseIntWord(const std::string& w, long long& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return !w.empty() && ec == std::errc() && p == w.data() + w.size();
}

bool parseUintWord(const std::string& w, uint32_t& out) {
    // from_chars takes no sign for an unsigned type, so -1 fails instead of wrapping round.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return !w.empty() && ec == std::errc() && p == w.data() + w.size();
}

}  // namespace eng

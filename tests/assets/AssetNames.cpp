// AssetNames.cpp: literal scanning, manifest catalogue and pattern expansion for the asset test.
#include "tests/assets/AssetNames.h"

#include "tools/art/Manifest.h"

#include <rapidjson/document.h>

#include <regex>

namespace assets {

namespace {

// Blanks out // and /* */ comments (keeping line breaks), so names written in prose are not
// taken for names the code asks for; string and character literals are kept as they are.
std::string withoutComments(const std::string& in) {
    // A small state machine that copies the text one character at a time, with n as a look at the
    // next one. It has to follow strings as well as comments, because a // inside a literal such
    // as a web address must not start a comment.
    std::string out;
    out.reserve(in.size());
    enum { Code, Line, Block, Str, Chr } st = Code;
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i], n = i + 1 < in.size() ? in[i + 1] : '\0';
        switch (st) {
            case Code:
                if (c == 'R' && n == '"') {  // raw string: copied whole, up to )delimiter"
                    const size_t open = in.find('(', i + 2);
                    if (open != std::string::npos) {
                        // For a raw string opened with R"re( the delimiter is re, so the end
                        // looked for is )re" and quotes or slashes in between are copied
                        // untouched. Without an end, the rest of the input is copied.
                        const std::string end = ")" + in.substr(i + 2, open - i - 2) + "\"";
                        const size_t close = in.find(end, open);
                        const size_t stop = close == std::string::npos ? in.size() : close + end.size();
                        out.append(in, i, stop - i);
                        // The loop adds one, so this resumes at the first character after the raw
                        // string.
                        i = stop - 1;
                        continue;
                    }
                }
                if (c == '/' && n == '/') { st = Line; ++i; continue; }
                if (c == '/' && n == '*') { st = Block; ++i; continue; }
                if (c == '"') st = Str;
                if (c == '\'') st = Chr;
                out += c;
                break;
            case Line:
                if (c == '\n') { st = Code; out += c; }
                break;
            case Block:
                // Skipping the slash keeps it out of the output and stops it from being read as
                // the start of another comment.
                if (c == '*' && n == '/') { st = Code; ++i; }
                else if (c == '\n') out += c;
                break;
            case Str:
            case Chr:
                out += c;
                // An escaped character is copied together with its backslash, so \" does not end
                // the string.
                if (c == '\\' && i + 1 < in.size()) { out += in[++i]; continue; }
                // A line break also ends the literal, so an unmatched quote affects its own line
                // and not the rest of the file.
                if ((st == Str && c == '"') || (st == Chr && c == '\'') || c == '\n') st = Code;
                break;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> assetLiterals(const std::string& source) {
    const std::string text = withoutComments(source);
    // The extension must stand right before the closing quote. The raw string needs the delimiter
    // re because the pattern itself contains )" and would otherwise end there.
    static const std::regex lit(R"re("((?:[^"\\\n]|\\.)*\.(?:png|webp|plist|mp3|wav|fnt|ttf))")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lit); it != std::sregex_iterator(); ++it) {
        std::string s = (*it)[1].str();
        // A bare extension or a folder-relative suffix ("iconpack/" + name + ".png") is not a name.
        auto slash = s.find_last_of('/');
        std::string base = slash == std::string::npos ? s : s.substr(slash + 1);
        if (base.empty() || base[0] == '.') continue;
        // The literal is kept with its folder, as in sounds/Guess_Correct.mp3; the base name
        // serves for the test above.
        out.push_back(s);
    }
    return out;
}

// Gathers names from the manifest's jobs, atlases, fonts, copies, bitmap fonts, licenses and
// sounds file, and beside them the patterns that expandLiteral looks up. A manifest that does not
// load gives an empty catalogue with error set, so callers check error first.
NameCatalogue loadCatalogue(const std::string& manifestPath) {
    NameCatalogue c;
    art::Manifest m;
    if (!m.load(manifestPath)) { c.error = m.error(); return c; }
    for (const auto& j : m.jobs()) {
        c.names.insert(j.name);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> byPattern;
    for (const auto& j : m.jobs()) {
        if (j.pattern == j.name) continue;
        // Jobs are grouped while they follow one another with the same pattern, since the
        // comparison looks at the last group alone. A job whose pattern equals its name stands for
        // itself and is left out.
        if (byPattern.empty() || byPattern.back().first != j.pattern) byPattern.push_back({j.pattern, {}});
        byPattern.back().second.push_back(j.name);
    }
    const auto& d = m.doc();
    for (const auto& a : m.atlases()) { c.names.insert(a + ".png"); c.names.insert(a + ".plist"); }
    std::vector<std::string> game;
    for (int i = 0; i < 4; ++i) game.push_back(art::formatName("game-%d.png", i));
    byPattern.push_back({"game-%d.png", game});
    // Swaps the four characters of .png for .plist, so game-0.png becomes game-0.plist; the .png
    // list was already copied into byPattern.
    for (auto& g : game) g.replace(g.size() - 4, 4, ".plist");
    byPattern.push_back({"game-%d.plist", game});
    for (const char* key : {"fonts", "copies"})
        if (d.HasMember(key))
            for (const auto& f : d[key].GetArray()) c.names.insert(f["name"].GetString());
    if (d.HasMember("bitmap_fonts"))
        for (const auto& f : d["bitmap_fonts"].GetArray()) {
            std::vector<std::string> expanded;
            for (const auto& v : f["values"].GetArray()) {
                std::string fnt = art::formatName(f["name"].GetString(), v.GetInt());
                expanded.push_back(fnt);
                c.names.insert(fnt);
                // Each .fnt brings a page image of the same name, so the last four characters are
                // exchanged for .png.
                c.names.insert(fnt.substr(0, fnt.size() - 4) + ".png");
            }
            byPattern.push_back({f["name"].GetString(), expanded});
        }
    if (d.HasMember("licenses"))
        for (const auto& l : d["licenses"].GetArray()) c.names.insert(l["file"].GetString());
    c.names.insert("LICENSES.txt");
    if (d.HasMember("not_resources"))
        for (auto it = d["not_resources"].MemberBegin(); it != d["not_resources"].MemberEnd(); ++it)
            c.notResources.insert(it->name.GetString());
    if (d.HasMember("sounds_file")) {
        std::string dir = manifestPath.substr(0, manifestPath.find_last_of('/'));
        std::string text;
        rapidjson::Document s;
        // The sounds file is looked up beside the manifest. If it cannot be read, error is set but
        // the names gathered so far are still returned.
        if (art::readFile(dir + "/" + d["sounds_file"].GetString(), text)) {
            s.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
            if (!s.HasParseError() && s.HasMember("sounds"))
                for (const auto& snd : s["sounds"].GetArray()) c.names.insert(snd["name"].GetString());
        } else {
            c.error = "cannot read the sounds file";
        }
    }
    c.patterns = std::move(byPattern);
    return c;
}

// Tries three steps in order. A literal without % is returned as it is, whether or not the
// catalogue knows it; then the first catalogue pattern with the same text gives its expansion;
// last, the literal becomes a regular expression matched against the names.
std::vector<std::string> expandLiteral(const std::string& literal, const NameCatalogue& c) {
    if (literal.find('%') == std::string::npos) return {literal};
    for (const auto& [pattern, names] : c.patterns)
        if (pattern == literal) return names;
    // Turn the printf pattern into a regular expression and match it against every name.
    std::string re;
    for (size_t i = 0; i < literal.size(); ++i) {
        char ch = literal[i];
        if (ch == '%' && i + 1 < literal.size()) {
            size_t k = i + 1;
            std::string width;
            while (k < literal.size() && std::isdigit(static_cast<unsigned char>(literal[k]))) width += literal[k++];
            char conv = k < literal.size() ? literal[k] : 0;
            // %d becomes [0-9]+, and %02d has width 02, whose leading zero is cut off, giving
            // [0-9]{2,}: at least two digits, as printf pads but does not shorten.
            if (conv == 'd') { re += width.size() > 1 ? "[0-9]{" + std::to_string(std::stoi(width.substr(1))) + ",}" : "[0-9]+"; i = k; continue; }
            // %s stops at a slash, so it cannot run over into another folder.
            if (conv == 's') { re += "[^/]+"; i = k; continue; }
        }
        // Characters with a meaning in regular expressions are escaped, so the dot of .png matches
        // a dot and nothing else.
        if (std::string(".^$|()[]{}*+?\\").find(ch) != std::string::npos) re += '\\';
        re += ch;
    }
    std::regex rx(re);
    std::vector<std::string> out;
    for (const auto& n : c.names)
        if (std::regex_match(n, rx)) out.push_back(n);
    return out;
}

std::set<std::string> plistFrames(const std::string& text) {
    std::set<std::string> out;
    auto start = text.find("<key>frames</key>");
    auto end = text.find("<key>metadata</key>");
    if (start == std::string::npos || end == std::string::npos) return out;
    static const std::regex key(R"(<key>([^<]+)</key>\s*<dict>)");
    // 17 is the length of <key>frames</key>. Both that key and the metadata key are followed by a
    // <dict>, so they would be taken for frames if the body included them.
    std::string body = text.substr(start + 17, end - start - 17);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), key); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

}  // namespace assets

// Authoring.cpp: reading category files with RapidJSON.
#include "tools/content/lib/Authoring.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace content {

// Turns category JSON into authored structures, collecting mistakes in the content instead of
// stopping at the first one. Only an unreadable file, a syntax error or a root that isn't an
// object makes loading fail; other mistakes go into the problems list of the category or word they
// belong to. A caller must therefore check those lists even after success. Loading from a path
// reads the whole file and hands it to the parser, while the tutorial table at the end is fixed
// data searched by category name.
std::string AuthoredWord::letters() const {
    std::string out;
    for (char c : answer)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

namespace {

using Value = rapidjson::Value;

// A missing key is no problem and leaves dst as it was. A value of the wrong type also leaves it
// alone but is reported.
void readString(const Value& obj, const char* key, std::string& dst, std::vector<std::string>& problems) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return;
    if (!it->value.IsString()) {
        problems.push_back(std::string("\"") + key + "\" is not a string");
        return;
    }
    // The explicit length keeps text that contains an embedded null character whole.
    dst.assign(it->value.GetString(), it->value.GetStringLength());
}

// Appends the strings it finds and reports each element of another type without dropping the rest,
// so later entries can move to a lower index than they have in the JSON.
void readStrings(const Value& obj, const char* key, std::vector<std::string>& dst, std::vector<std::string>& problems) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return;
    if (!it->value.IsArray()) {
        problems.push_back(std::string("\"") + key + "\" is not an array");
        return;
    }
    for (const auto& s : it->value.GetArray()) {
        if (!s.IsString()) {
            problems.push_back(std::string("\"") + key + "\" holds a non-string");
            continue;
        }
        dst.emplace_back(s.GetString(), s.GetStringLength());
    }
}

// Always returns a word, even for a bad entry, so the word keeps its place in the level and
// carries its own problems.
AuthoredWord readWord(const Value& v) {
    AuthoredWord w;
    if (!v.IsObject()) {
        w.problems.push_back("word entry is not an object");
        return w;
    }
    readString(v, "answer", w.answer, w.problems);
    readString(v, "kind", w.kind, w.problems);
    readString(v, "text", w.text, w.problems);
    readStrings(v, "lines", w.lines, w.problems);
    readStrings(v, "pictures", w.pictures, w.problems);
    readString(v, "caption", w.caption, w.problems);
    readString(v, "describe", w.describe, w.problems);
    auto ft = v.FindMember("frame_times");
    if (ft != v.MemberEnd()) {
        if (!ft->value.IsArray()) {
            w.problems.push_back("\"frame_times\" is not an array");
        } else {
            for (const auto& t : ft->value.GetArray()) {
                if (t.IsNumber()) w.frameTimes.push_back(t.GetDouble());
                else w.problems.push_back("\"frame_times\" holds a non-number");
            }
        }
    }
    return w;
}

}  // namespace

// Clears out first, so nothing from an earlier category remains. The error text is set only when
// the result is false, and error may be null.
bool parseAuthoredCategory(std::string_view json, AuthoredCategory& out, std::string* error) {
    out = AuthoredCategory{};
    rapidjson::Document doc;
    // The iterative parser keeps deeply nested input from using up the call stack, and the
    // comments flag accepts JSON with comments. Passing the size means the view needs no
    // terminating null.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseCommentsFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        if (error) {
            // Line numbers help authors far more than byte offsets.
            const size_t off = doc.GetErrorOffset();
            size_t line = 1;
            for (size_t i = 0; i < off && i < json.size(); ++i) line += json[i] == '\n';
            *error = "JSON error on line " + std::to_string(line) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        }
        return false;
    }
    if (!doc.IsObject()) {
        if (error) *error = "the file is not a JSON object";
        return false;
    }
    readString(doc, "id", out.id, out.problems);
    readString(doc, "title", out.title, out.problems);
    readString(doc, "desc", out.desc, out.problems);
    readString(doc, "icon", out.icon, out.problems);
    auto seed = doc.FindMember("seed");
    if (seed != doc.MemberEnd()) {
        // Accepts only integers that fit in 32 unsigned bits, so -1, 1.5 and 4294967296 are
        // reported and the seed keeps its default.
        if (seed->value.IsUint()) out.seed = seed->value.GetUint();
        else out.problems.push_back("\"seed\" is not a non-negative integer");
    }
    auto levels = doc.FindMember("levels");
    if (levels == doc.MemberEnd() || !levels->value.IsArray()) {
        out.problems.push_back("\"levels\" is missing or not an array");
        // Still a success: the fields read so far are kept, and the problems list tells of the
        // missing levels.
        return true;
    }
    for (const auto& lv : levels->value.GetArray()) {
        AuthoredLevel level;
        auto words = lv.IsObject() ? lv.FindMember("words") : lv.MemberEnd();
        if (!lv.IsObject() || words == lv.MemberEnd() || !words->value.IsArray()) {
            // The number is the level's zero-based index, because the level has not been appended
            // yet.
            out.problems.push_back("level " + std::to_string(out.levels.size()) + " has no \"words\" array");
        } else {
            for (const auto& w : words->value.GetArray()) level.words.push_back(readWord(w));
        }
        // A level without a usable words array is appended empty, so the levels after it keep
        // their indices.
        out.levels.push_back(std::move(level));
    }
    return true;
}

bool loadAuthoredCategory(const std::string& path, AuthoredCategory& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const bool ok = parseAuthoredCategory(ss.str(), out, error);
    // Set after parsing because the parser resets out. The path is recorded even when parsing
    // fails, but not when the file can't be opened.
    out.source = path;
    return ok;
}

const std::vector<TutorialWords>& tutorialTable() {
    static const std::vector<TutorialWords> table = {
        {"popculture", 5, 9}, {"movies", 11, 6}, {"music", 7, 8}, {"animals", 7, 11}, {"celebrities", 10, 8},
    };
    return table;
}

// Returns null for a category that isn't in the table. The match is exact and case-sensitive, and
// the pointer stays valid because the table is static and constant.
const TutorialWords* tutorialWordsOf(std::string_view category) {
    for (const auto& t : tutorialTable())
        if (category == t.category) return &t;
    return nullptr;
}

}  // namespace content

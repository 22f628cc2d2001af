// LevelFile.cpp: RapidJSON reading and writing of level files.
#include "content/format/LevelFile.h"

#include <cctype>
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace content {

// Turns the JSON text of a level file into plain structs and back. Parsing walks an array of
// levels, each an array of word objects, and stops at the first bad value with a reason that names
// the level and word. Names that are not recognised are skipped, and a flag per known member
// records which ones were seen. Writing goes the other way without consulting those flags, so
// defaults are written out as if they had been read. The two small word helpers compare and
// normalise text one byte at a time.
bool LevelWord::isAcross() const {
    if (orientation.size() != 6) return false;
    static const char kAcross[] = "across";
    for (size_t i = 0; i < 6; ++i)
        if (std::tolower(static_cast<unsigned char>(orientation[i])) != kAcross[i]) return false;
    return true;
}

// Only the space character is dropped, so "ice cream" gives "ICECREAM" while a hyphen stays. The
// cast to unsigned char is needed because toupper is undefined for negative values, which bytes
// above 127 can be.
std::string LevelWord::letters() const {
    std::string out;
    for (char c : word)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// Lets the parser store the reason and return false in one statement; a null error pointer just
// drops the text.
bool fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
}

// Fills one word from its object. On false, why holds the reason and w may be half filled, so the
// caller must discard it.
bool readWord(const rapidjson::Value& v, LevelWord& w, std::string& why) {
    // The comma operator assigns the reason first and then yields false as the return value; the
    // other error returns here work alike.
    if (!v.IsObject()) return why = "word entry is not an object", false;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        std::string_view key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& m = it->value;
        auto needString = [&](std::string& dst, bool& has) {
            if (!m.IsString()) return why = "\"" + std::string(key) + "\" is not a string", false;
            dst.assign(m.GetString(), m.GetStringLength());
            has = true;
            return true;
        };
        // IsInt accepts only whole numbers that fit an int, so 3.0 and 3000000000 are both
        // refused.
        auto needInt = [&](int& dst, bool& has) {
            if (!m.IsInt()) return why = "\"" + std::string(key) + "\" is not an integer", false;
            dst = m.GetInt();
            has = true;
            return true;
        };
        // Stays true for a name that matches no branch, which is how unknown members pass without
        // an error.
        bool ok = true;
        if (key == "word") ok = needString(w.word, w.has.word);
        else if (key == "number") ok = needInt(w.number, w.has.number);
        else if (key == "row") ok = needInt(w.row, w.has.row);
        else if (key == "column") ok = needInt(w.column, w.has.column);
        else if (key == "orientation") ok = needString(w.orientation, w.has.orientation);
        else if (key == "hint-type") ok = needString(w.hintType, w.has.hintType);
        else if (key == "image-category") ok = needString(w.imageCategory, w.has.imageCategory);
        else if (key == "image-description") ok = needString(w.description, w.has.description);
        else if (key == "hint-text") {
            if (m.IsString()) {
                w.hintText.assign(m.GetString(), m.GetStringLength());
            } else if (m.IsArray()) {
                // Set before the loop so that an empty array is still remembered as an array and
                // written back as one.
                w.hintTextIsArray = true;
                for (const auto& t : m.GetArray()) {
                    // An overflowing literal reads as infinity without a parse error.
                    if (!t.IsNumber() || !std::isfinite(t.GetDouble()))
                        return why = "\"hint-text\" array holds a non-number", false;
                    w.frameTimes.push_back(t.GetDouble());
                }
            } else {
                return why = "\"hint-text\" is neither a string nor an array", false;
            }
            w.has.hintText = true;
        } else if (key == "images") {
            if (!m.IsArray()) return why = "\"images\" is not an array", false;
            for (const auto& s : m.GetArray()) {
                if (!s.IsString()) return why = "\"images\" holds a non-string", false;
                w.images.emplace_back(s.GetString(), s.GetStringLength());
            }
            w.has.images = true;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Earlier contents of out are dropped first. On failure the levels completed before the bad one
// remain in it, so go by the return value and not by whether out is empty.
bool parseLevelFile(std::string_view json, LevelFile& out, std::string* error) {
    out.levels.clear();
    rapidjson::Document doc;
    // The iterative parser keeps its nesting on the heap, so deeply nested input cannot exhaust
    // the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError())
        return fail(error, std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) +
                               ": " + rapidjson::GetParseError_En(doc.GetParseError()));
    if (!doc.IsArray()) return fail(error, "the root is not an array of levels");
    for (rapidjson::SizeType li = 0; li < doc.Size(); ++li) {
        const auto& lv = doc[li];
        if (!lv.IsArray()) return fail(error, "level " + std::to_string(li) + " is not an array");
        Level level;
        for (rapidjson::SizeType wi = 0; wi < lv.Size(); ++wi) {
            // A fresh word for each entry, so no value or flag carries over from the word before.
            LevelWord w;
            std::string why;
            if (!readWord(lv[wi], w, why))
                return fail(error, "level " + std::to_string(li) + " word " + std::to_string(wi) + ": " + why);
            level.push_back(std::move(w));
        }
        out.levels.push_back(std::move(level));
    }
    return true;
}

// A word read without "number" is written with 0, and parsing that text again sets its flag, so
// absence does not survive a round trip.
std::string writeLevelFile(const LevelFile& file) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    auto str = [&](const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); };
    w.StartArray();
    for (const Level& level : file.levels) {
        w.StartArray();
        for (const LevelWord& x : level) {
            w.StartObject();
            w.Key("word"); str(x.word);
            w.Key("number"); w.Int(x.number);
            w.Key("row"); w.Int(x.row);
            w.Key("column"); w.Int(x.column);
            w.Key("orientation"); str(x.orientation);
            w.Key("hint-type"); str(x.hintType);
            w.Key("hint-text");
            // The flag picks the JSON type, not the contents: frame times go out as an array of
            // numbers, anything else as a string, even when empty.
            if (x.hintTextIsArray) {
                w.StartArray();
                for (double t : x.frameTimes) w.Double(t);
                w.EndArray();
            } else {
                str(x.hintText);
            }
            w.Key("image-category"); str(x.imageCategory);
            w.Key("images");
            w.StartArray();
            for (const auto& im : x.images) str(im);
            w.EndArray();
            if (!x.description.empty()) {
                w.Key("image-description"); str(x.description);
            }
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndArray();
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace content

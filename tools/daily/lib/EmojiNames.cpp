// EmojiNames.cpp: reading the CLDR annotation document with RapidJSON.
#include "tools/daily/lib/EmojiNames.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

namespace daily {

// Loads the emoji list that the picture clues are built from: it reads the whole JSON file, checks
// its shape, then turns each usable entry into a lower-case name with its keywords.
bool loadEmojiNames(const std::string& packagesDir, std::vector<EmojiName>& out, std::string* error) {
    const std::string path = packagesDir + "/cldr-annotations-full/annotations/en/annotations.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // The order matters: each level is tested before it is indexed, because RapidJSON does not
    // allow operator[] to look up a missing member.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("annotations") || !doc["annotations"].IsObject() ||
        !doc["annotations"].HasMember("annotations") || !doc["annotations"]["annotations"].IsObject()) {
        if (error) *error = path + " is not a CLDR annotation document";
        return false;
    }
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Cleared after the checks, so a failed load leaves the caller's list as it was.
    out.clear();
    for (const auto& m : doc["annotations"]["annotations"].GetObject()) {
        if (!m.value.IsObject()) continue;
        EmojiName e;
        e.chars.assign(m.name.GetString(), m.name.GetStringLength());
        auto tts = m.value.FindMember("tts");
        if (tts != m.value.MemberEnd() && tts->value.IsArray() && !tts->value.Empty() && tts->value[0].IsString())
            e.name = lower(tts->value[0].GetString());
        // Keywords are optional; an entry without them is kept with an empty list.
        auto kw = m.value.FindMember("default");
        if (kw != m.value.MemberEnd() && kw->value.IsArray())
            for (const auto& k : kw->value.GetArray())
                if (k.IsString()) e.keywords.push_back(lower(k.GetString()));
        // An entry with no usable "tts" text has no name to serve as an answer, so it is dropped.
        if (!e.name.empty()) out.push_back(std::move(e));
    }
    return true;
}

}  // namespace daily

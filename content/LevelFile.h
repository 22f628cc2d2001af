// LevelFile.h: reading a scrambled level file into a JSON document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace content {

// A level file's text and the document parsed inside it: the document's strings point into
// the text, so the two live and move together.
struct LevelText {
    std::vector<char> text;  // the unscrambled bytes and a terminating NUL
    rapidjson::Document doc;
};

// Unscrambles the file's bytes where they lie and parses them there (no copy of the text);
// false unless they hold a JSON array. The bytes are left unscrambled.
bool parseLevelBytes(std::vector<uint8_t>& data, rapidjson::Document& doc);
// As above, in situ: the file's bytes (without the NUL) are in out.text on entry; on success
// out.doc holds the levels and its strings live in out.text.
bool parseLevelText(LevelText& out);
// Reads a level file (found through FileUtils) and parses it as above.
bool readLevelFile(const std::string& path, rapidjson::Document& doc);
// Reads a level file at a full path into out and parses it in situ.
bool readLevelText(const std::string& fullPath, LevelText& out);

}  // namespace content

// LevelFile.h: reading a scrambled level file into a JSON document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace content {

// Unscrambles the file's bytes where they lie and parses them there (no copy of the text);
// false unless they hold a JSON array. The bytes are left unscrambled.
bool parseLevelBytes(std::vector<uint8_t>& data, rapidjson::Document& doc);
// Reads a level file (found through FileUtils) and parses it as above.
bool readLevelFile(const std::string& path, rapidjson::Document& doc);

}  // namespace content

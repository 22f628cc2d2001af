// LevelFile.cpp: reading a scrambled level file into a JSON document.
#include "content/LevelFile.h"

#include "content/format/Scramble.h"
#include "engine/services/FileUtils.h"

namespace content {

bool parseLevelBytes(std::vector<uint8_t>& data, rapidjson::Document& doc) {
    char* text = reinterpret_cast<char*>(data.data());
    scrambleInPlace(text, data.size());
    // Iterative: deep nesting in a downloaded file cannot overflow the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text, data.size());
    return !doc.HasParseError() && doc.IsArray();
}

bool readLevelFile(const std::string& path, rapidjson::Document& doc) {
    std::vector<uint8_t> data = eng::FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty()) return false;
    return parseLevelBytes(data, doc);
}

}  // namespace content

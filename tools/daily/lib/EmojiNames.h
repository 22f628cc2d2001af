// EmojiNames.h: the English emoji annotations of CLDR (names and keywords of each emoji).
#pragma once
#include <string>
#include <vector>

namespace daily {

struct EmojiName {
    std::string chars;                  // the emoji as UTF-8
    std::string name;                   // its spoken name, "pizza", "red apple"
    std::vector<std::string> keywords;  // lower case
};

// Reads "<packages>/cldr-annotations-full/annotations/en/annotations.json"; false with a reason
// when the file is missing or malformed. Entries come in the file's order.
bool loadEmojiNames(const std::string& packagesDir, std::vector<EmojiName>& out, std::string* error = nullptr);

}  // namespace daily

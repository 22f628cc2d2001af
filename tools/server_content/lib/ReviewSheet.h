// ReviewSheet.h: pages of boards with their clues and pictures, for a person to read through.
#pragma once
#include <string>
#include <vector>

#include "content/format/LevelFile.h"

namespace servercontent {

struct SheetPanel {
    std::string title;                       // "Mon 14 February 2019 - Valentine's Day"
    content::Level level;
    std::vector<std::string> descriptions;   // per word: what its pictures show (may be empty)
};

// Writes pages of six panels each: <stem>-1.png, <stem>-2.png ... Pictures are read from
// `picturesDir` ("emojis/x.png", "images/x.png"). Returns the files written (empty on failure).
std::vector<std::string> renderReviewSheets(const std::string& heading, const std::vector<SheetPanel>& panels,
                                            const std::string& picturesDir, const std::string& stem,
                                            std::string* error = nullptr);

}  // namespace servercontent

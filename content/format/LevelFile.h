// LevelFile.h: the level file as plain values, read and written with RapidJSON.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace content {

// One word object of a level. Members that are absent in the file keep these defaults; the
// "has" flags let a validator tell an absent member from a default value.
struct LevelWord {
    std::string word;            // the answer, spaces between its parts allowed
    int number = 0;              // crossword number in the first cell
    int row = -1;                // first letter, counted from 1
    int column = -1;
    std::string orientation;     // "across" or "down"
    std::string hintType;        // "text", "image", "emojis", "gif"
    std::string hintText;        // text clues ("\r" first marks lyrics)
    std::vector<double> frameTimes;  // gif clues keep their frame times in "hint-text"
    bool hintTextIsArray = false;
    std::string imageCategory;
    std::vector<std::string> images;
    // "image-description": the picture clue told in words, for players who cannot see it.
    // Written only when not empty; readers that predate it skip the unknown member.
    std::string description;

    struct Present {
        bool word = false, number = false, row = false, column = false, orientation = false,
             hintType = false, hintText = false, imageCategory = false, images = false, description = false;
    } has;

    bool isAcross() const;               // "across" regardless of case
    std::string letters() const;         // upper case, spaces removed
};

using Level = std::vector<LevelWord>;

struct LevelFile {
    std::vector<Level> levels;
};

// Parses a (plain) level file; false with a reason on malformed input or wrong member types.
bool parseLevelFile(std::string_view json, LevelFile& out, std::string* error = nullptr);

// Compact JSON with the members in their canonical order. Absent members are written too.
std::string writeLevelFile(const LevelFile& file);

// The fixed board of every packaged level.
inline constexpr int kBoardColumns = 8;
inline constexpr int kBoardRows = 10;

}  // namespace content

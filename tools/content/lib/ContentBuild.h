// ContentBuild.h: turns authored categories into level files, the catalogue and pictures.
#pragma once
#include <string>
#include <vector>

#include "content/format/LevelFile.h"
#include "tools/content/lib/Authoring.h"

namespace content {

struct PictureJob {
    std::string svgPath;
    std::string outputPath;   // relative to the puzzles folder: "emojis/1f355.png"
    int width = 0, height = 0;
};

struct LevelFailure {
    int level = -1;
    int word = -1;            // the word that blocks the layout, when known
    std::string message;
};

struct BuiltCategory {
    LevelFile file;
    std::vector<PictureJob> pictures;
    std::vector<LevelFailure> failures;  // levels without a layout
};

// The layout seed of one level, from the category's seed.
uint32_t levelSeed(uint32_t categorySeed, int level);

// Lays out every level (tutorial words held to their direction in level 0) and fills the
// word objects. Levels without a layout are reported in "failures" and left empty.
BuiltCategory buildCategory(const AuthoredCategory& category, const std::string& packagesDir);

// Catalogue order: the ids of the list file first (in its order), then the others by id,
// "social" always last.
std::vector<std::string> catalogueOrder(const std::vector<std::string>& ids, const std::vector<std::string>& listed);
std::vector<std::string> readIdList(const std::string& path);  // one id a line, '#' comments

std::string writeCatalogue(const std::vector<const AuthoredCategory*>& categories);  // JSON array

}  // namespace content

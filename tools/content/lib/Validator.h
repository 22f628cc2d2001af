// Validator.h: every rule the game relies on, checked on authoring files and on built files.
#pragma once
#include <string>
#include <vector>

#include "content/format/LevelFile.h"
#include "tools/content/lib/Authoring.h"

namespace content {

struct Fault {
    std::string category;
    int level = -1;      // -1: the category as a whole
    int word = -1;       // -1: the level as a whole
    std::string answer;
    std::string message;

    std::string describe() const;  // "movies level 3 word 5 'JAWS': message"
};

inline constexpr int kLevelsPerCategory = 10;
inline constexpr int kMinWords = 8;
inline constexpr int kMaxWords = 14;
inline constexpr int kMaxAnswerLetters = 16;
inline constexpr double kMinFrameTime = 0.1;
inline constexpr double kMaxFrameTime = 3.0;

bool isSafeId(const std::string& id);            // [a-z0-9_]+
bool isSafePictureName(const std::string& name); // [a-z0-9_-]+.png
// Letters A-Z (either case) with single spaces between parts; the reason when it is not.
bool isValidAnswer(const std::string& answer, std::string* why = nullptr);

// Authoring rules, with the fairness checks of ClueChecks.h on the category's own levels (the
// checks across categories need every category: see validateCategorySet); packagesDir (the installed artwork) may be empty to skip picture lookups.
std::vector<Fault> validateAuthored(const AuthoredCategory& category, const std::string& packagesDir);

// Every authored category of a set, then the checks across them (no repeated clue or picture
// row, an answer in at most two categories). More categories (downloadable ones) join by being
// in the set.
std::vector<Fault> validateCategorySet(const std::vector<AuthoredCategory>& categories, const std::string& packagesDir);

// Built level file rules; puzzlesDir ("<res>/common/puzzles") may be empty to skip the
// picture files.
std::vector<Fault> validateBuilt(const std::string& id, const LevelFile& file, const std::string& puzzlesDir);

// The whole built catalogue: categories.json, each scrambled level file, its pictures.
std::vector<Fault> validateBuiltCatalogue(const std::string& puzzlesDir);

}  // namespace content

// ContactSheet.h: one picture of all the boards of a category (grid, numbers, answers).
#pragma once
#include <string>

#include "content/format/LevelFile.h"

namespace content {

bool renderContactSheet(const std::string& id, const LevelFile& file, const std::string& pngPath,
                        std::string* error = nullptr);

}  // namespace content

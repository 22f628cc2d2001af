// MemoryReport.h: the `memory` automation command: the pixels the game holds, by owner.
#pragma once
#include <string>

namespace eng {

// JSON: textures held (decoded pixels and uploads to the running renderer, largest first),
// the totals, and the bake cache's kept bytes.
std::string memoryReport();

}  // namespace eng

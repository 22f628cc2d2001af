// Scramble.h: the level-file scrambling transform (its own inverse).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace content {

// Applies the rolling exclusive-or of ScrambleParams.h; applying it twice gives the input back.
void scrambleInPlace(std::string& bytes);
void scrambleInPlace(char* bytes, size_t size);
std::string scrambled(std::string_view bytes);

}  // namespace content

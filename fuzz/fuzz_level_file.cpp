// fuzz_level_file.cpp: level files, plain and scrambled, through the level reader and back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/format/LevelFile.h"
#include "content/format/Scramble.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& input : {std::string(text), content::scrambled(text)}) {
        content::LevelFile file;
        std::string error;
        if (!content::parseLevelFile(input, file, &error)) continue;
        // What was read writes back to a file that reads the same.
        content::LevelFile again;
        if (!content::parseLevelFile(content::writeLevelFile(file), again, &error)) fuzz::broken("rewritten level file unreadable");
        if (again.levels.size() != file.levels.size()) fuzz::broken("rewritten level file lost levels");
    }
    return 0;
}

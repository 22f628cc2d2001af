// fuzz_zip.cpp: archives through the guard; a valid one is unpacked and must stay in its folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/ZipArchive.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto zip = eng::ZipArchive::openFromMemory(std::vector<uint8_t>(data, data + size));
    if (!zip) return 0;
    eng::ZipLimits limits;
    limits.maxTotalSize = 4u << 20;  // small, so a run never fills the disk
    limits.maxEntries = 200;
    if (!zip->validate(limits)) return 0;
    for (const auto& e : zip->entries()) {
        std::vector<uint8_t> bytes;
        if (!e.isDirectory) zip->readEntry(e.index, bytes);
        if (bytes.size() > e.size) fuzz::broken("an entry gave more than it declared");
    }
    const std::string base = fuzz::scratchFolder() + "zip/";
    const std::string out = base + "out";
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base, ec);
    zip->extractTo(out, limits);
    // Whatever happened, nothing but the target folder may exist beside it.
    for (const auto& entry : fs::directory_iterator(base, ec))
        if (entry.path().filename() != "out") fuzz::broken("unpacking left something beside its folder");
    for (const auto& entry : fs::recursive_directory_iterator(out, ec))
        if (fs::is_symlink(entry.symlink_status(ec))) fuzz::broken("unpacking made a symbolic link");
    fs::remove_all(base, ec);
    return 0;
}

// ZipArchive.h: reading zip archives (libzip) and unpacking them safely into a folder.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace eng {

// What an archive may unpack; checked for the whole archive before anything is written.
struct ZipLimits {
    uint64_t maxTotalSize = 256ull << 20;  // sum of unpacked sizes
    uint64_t maxEntries = 10000;
    double maxRatio = 100;                 // unpacked / packed, over the whole archive
    uint64_t ratioFloor = 1u << 20;        // below this many unpacked bytes the ratio is not checked
};

struct ZipEntry {
    uint64_t index = 0;
    std::string name;  // as stored ("dir/" for folders)
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    bool isDirectory = false;
    bool isSymlink = false;
    bool isSpecial = false;  // a device, pipe or socket: never unpacked
};

class ZipArchive {
public:
    // Null when the file is missing or not a readable archive.
    static std::unique_ptr<ZipArchive> open(const std::string& path);
    static std::unique_ptr<ZipArchive> openFromMemory(std::vector<uint8_t> data);
    ~ZipArchive();

    // In archive order.
    const std::vector<ZipEntry>& entries() const { return entries_; }
    // Size of the archive itself (the packed size the ratio is measured against).
    uint64_t archiveSize() const { return archiveSize_; }

    // Reads an entry in blocks; the sink returns false to stop (then readEntry returns false).
    // Fails on corrupt data or when the data exceeds the size the archive declared.
    bool readEntry(uint64_t index, const std::function<bool(const uint8_t*, size_t)>& sink,
                   size_t blockSize = 64 * 1024) const;
    bool readEntry(uint64_t index, std::vector<uint8_t>& out) const;

    // Every entry name safe and every cap respected; the first problem goes to *error.
    bool validate(const ZipLimits& limits, std::string* error = nullptr) const;

    // Validates, then unpacks every entry into a fresh staging folder beside `folder` and
    // moves the result into place: the whole folder in one rename when it did not exist,
    // else file by file (each replacing its old version atomically), after checking that no
    // folder on the way is a symbolic link. On any failure returns false, removes the staging
    // folder and leaves `folder` as it was; files of `folder` the archive does not name stay.
    bool extractTo(const std::string& folder, const ZipLimits& limits = {},
                   std::string* error = nullptr) const;

    // Relative, '/'-separated, no "..", ".", empty parts, backslashes, colons (drive letters)
    // or control characters.
    static bool isSafeEntryName(const std::string& name);

    // open + extractTo; false for a missing or corrupt archive.
    static bool extractFile(const std::string& zipPath, const std::string& folder,
                            const ZipLimits& limits = {}, std::string* error = nullptr);

private:
    ZipArchive() = default;
    bool load(::zip* za, uint64_t archiveSize);

    ::zip* zip_ = nullptr;
    std::vector<uint8_t> memory_;
    std::vector<ZipEntry> entries_;
    uint64_t archiveSize_ = 0;
};

}  // namespace eng

// LevelCache.h: parsed level files of the categories in play, kept while their files stay as
// they were, so opening the next level (or the same one again) reads nothing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "content/LevelFile.h"

namespace content {

class LevelCache {
public:
    // Main thread. Holds a few files (the running category and the lobby's progress reads).
    static LevelCache& shared();
    static constexpr size_t kCapacity = 4;
    // Files changed less than this long ago are parsed on every load (see load).
    static constexpr long long kSettledNs = 2'000'000'000LL;

    // The parsed file at a full path: the kept one while the file is unchanged (same device,
    // inode, size and modification time), else read, unscrambled and parsed in situ. Null
    // when the file is missing or is not a level file. A file changed in the last two seconds
    // is not kept.
    std::shared_ptr<const LevelText> load(const std::string& fullPath);
    // Forgets a file, or every file under a folder (a category reinstalled); "" forgets all.
    void invalidate(const std::string& folder);
    size_t size() const { return entries_.size(); }
    // Loads that parsed a file (the others came from the cache); for tests and benches.
    size_t parses() const { return parses_; }

private:
    struct Stamp {
        unsigned long long dev = 0, ino = 0;
        long long size = -1, mtimeNs = 0;
        bool operator==(const Stamp& o) const {
            return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
        }
    };
    struct Entry {
        std::string path;
        Stamp stamp;
        std::shared_ptr<const LevelText> levels;
    };
    static bool stampOf(const std::string& path, Stamp& out);

    std::vector<Entry> entries_;  // most recently used first
    size_t parses_ = 0;
};

}  // namespace content

// LevelCache.cpp: a few parsed level files, checked against their file's stamp on each load.
#include "content/LevelCache.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>

namespace content {

LevelCache& LevelCache::shared() {
    static LevelCache cache;
    return cache;
}

bool LevelCache::stampOf(const std::string& path, Stamp& out) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.size = st.st_size;
    out.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

std::shared_ptr<const LevelText> LevelCache::load(const std::string& fullPath) {
    Stamp stamp;
    if (fullPath.empty() || !stampOf(fullPath, stamp)) {
        invalidate(fullPath);
        return nullptr;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].path != fullPath) continue;
        if (entries_[i].stamp == stamp) {
            std::rotate(entries_.begin(), entries_.begin() + long(i), entries_.begin() + long(i) + 1);
            return entries_[0].levels;
        }
        entries_.erase(entries_.begin() + long(i));
        break;
    }
    auto levels = std::make_shared<LevelText>();
    ++parses_;
    if (!readLevelText(fullPath, *levels)) return nullptr;
    // Kept only when the stamp still holds after the read (a file replaced meanwhile is not
    // the one parsed) and the file is older than the clock's coarse tick: a file written
    // just now may be written again within the same tick, same size, on a reused inode, and
    // its stamp would not tell (the rule git calls "racily clean").
    Stamp after;
    if (!stampOf(fullPath, after) || !(after == stamp)) return levels;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    if (nowNs - stamp.mtimeNs < kSettledNs) return levels;
    entries_.insert(entries_.begin(), Entry{fullPath, stamp, levels});
    if (entries_.size() > kCapacity) entries_.pop_back();
    return levels;
}

void LevelCache::invalidate(const std::string& folder) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool under = it->path == folder || it->path.compare(0, dir.size(), dir) == 0;
        if (under) it = entries_.erase(it);
        else ++it;
    }
}

}  // namespace content

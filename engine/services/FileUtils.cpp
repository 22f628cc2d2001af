// FileUtils.cpp: search-path lookup and POSIX file operations (no exceptions escape).
#include "engine/services/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Finds resources by name and reads, writes, lists and removes files, reporting failure through
// return values. The reading and listing methods pass their name through resolve(), which tries
// the search paths and then the root and gives an empty string on a miss. Writing, removing and
// renaming take their path as given, without that lookup. The one instance is made on first use
// without a lock, and all lookups share its root and search paths.
std::unique_ptr<FileUtils> g_instance;

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

enum class Kind { Any, File, Dir };

// stat() follows symbolic links, so a link counts as its target and a dangling one as missing.
// Kind::Any still rejects sockets, pipes and devices. isDir is filled in before the kind is
// checked.
bool statKind(const std::string& p, Kind kind, bool* isDir) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return false;
    bool dir = S_ISDIR(st.st_mode);
    if (isDir) *isDir = dir;
    if (kind == Kind::File) return S_ISREG(st.st_mode);
    if (kind == Kind::Dir) return dir;
    return dir || S_ISREG(st.st_mode);
}

// Straight into the result: sized from fstat, grown only if the file grew meanwhile.
template <class Bytes>
bool readAll(const std::string& path, Bytes& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A regular file read to its stat size is done: no extra read to meet its end.
    const size_t expected = regular ? size_t(st.st_size) : size_t(-1);
    // A source that is not a regular file has no usable size, so it starts at zero and grows in
    // the loop.
    size_t cap = regular ? expected : 0;
    size_t got = 0;
    for (;;) {
        // Growth runs 0, 4096, then 6145 (4096 + 2048 + 1). A regular file whose stat size is 0
        // takes this path too, so contents it yields anyway are still read.
        if (got == cap) cap = cap ? cap + cap / 2 + 1 : 4096;
        out.resize(cap);
        ssize_t n = ::read(fd, &out[got], cap - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
        // For other sources expected is the largest size_t, which got does not reach; they end at
        // the zero-length read above.
        if (got == expected) break;
    }
    ::close(fd);
    // Cuts the unused tail, for example when the file shrank after fstat.
    out.resize(got);
    return true;
}

// Syncing the folder makes a rename inside it durable. An empty name stands for the current
// directory, as for a target given without a folder.
bool fsyncDir(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// After destroyInstance() the next call builds a fresh object with the default root and no search
// paths; pointers obtained earlier are then invalid.
FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance.reset(new FileUtils());
    return g_instance.get();
}

void FileUtils::destroyInstance() { g_instance.reset(); }

FileUtils::FileUtils() {
    std::error_code ec;
    root_ = withSlash(fs::current_path(ec).string());
}

// A relative folder is fixed against the current directory now, so a later chdir does not move the
// root. With /game current, "assets/../data" becomes "/game/data/"; the ".." is removed from the
// text without asking the disk.
void FileUtils::setResourceRoot(const std::string& dir) {
    if (dir.empty()) return;
    std::string d = dir;
    if (!isAbsolutePath(d)) {
        std::error_code ec;
        d = (fs::current_path(ec) / d).lexically_normal().string();
    }
    root_ = withSlash(d);
}

// The slash is added before comparing, so "img" and "img/" are one entry. Adding a known path
// again moves it to the front or back instead of duplicating it.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    auto it = std::find(searchPaths_.begin(), searchPaths_.end(), p);
    if (it != searchPaths_.end()) searchPaths_.erase(it);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    // For a repeated path the last position counts: a, b, a ends as b, a.
    for (const auto& p : paths) addSearchPath(p);
}

// The first match wins. With root "/game/" and search path "img/", "a.png" is tried as
// "/game/img/a.png", then as "/game/a.png".
std::string FileUtils::resolve(const std::string& name, bool wantDir) const {
    if (name.empty()) return "";
    Kind kind = wantDir ? Kind::Dir : Kind::Any;
    bool isDir = false;
    // The added slash is how callers tell a folder from a file without a second stat.
    auto found = [&](const std::string& p) { return isDir ? withSlash(p) : p; };
    if (isAbsolutePath(name)) return statKind(name, kind, &isDir) ? found(name) : "";
    for (const auto& sp : searchPaths_) {
        std::string p = (isAbsolutePath(sp) ? sp : root_ + sp) + name;
        if (statKind(p, kind, &isDir)) return found(p);
    }
    std::string p = root_ + name;
    return statKind(p, kind, &isDir) ? found(p) : "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name, false); }

bool FileUtils::isFileExist(const std::string& name) const {
    std::string p = resolve(name, false);
    return !p.empty() && p.back() != '/';
}

bool FileUtils::isDirectoryExist(const std::string& dir) const { return !resolve(dir, true).empty(); }

// An empty file gives the same result as a missing one; getFileSize() tells them apart, with 0
// against -1.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string out;
    std::string p = resolve(name, false);
    if (p.empty() || p.back() == '/') return out;
    readAll(p, out);
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> out;
    std::string p = resolve(name, false);
    if (p.empty() || p.back() == '/') return out;
    readAll(p, out);
    return out;
}

// A folder also gives -1, as only regular files have a size here.
long long FileUtils::getFileSize(const std::string& name) const {
    std::string p = resolve(name, false);
    struct stat st;
    if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) {
    return writeBytes(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) {
    return writeBytes(data.data(), data.size(), path);
}

// For "/data/save.json" the temporary is "/data/.save.json.tmp-" plus six characters chosen by
// mkstemp. It shares the target's folder because rename() cannot cross file systems. The folder
// must already exist.
bool FileUtils::writeBytes(const void* data, size_t size, const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    fs::path target(path);
    std::string dir = target.parent_path().string();
    std::string tmpl = (dir.empty() ? std::string() : dir + "/") + "." + target.filename().string() +
                       ".tmp-XXXXXX";
    // mkstemp writes the chosen name back into its argument, so it needs a writable,
    // zero-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return false;
    std::string tmp(buf.data());
    // mkstemp makes the file private; a written file gets the usual mode.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The contents must be on disk before the rename, or a crash could leave the new name on
    // incomplete data.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that an earlier failure cannot short-circuit it and leak the
    // descriptor.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The result is ignored: the rename has happened and the new content is already visible.
    fsyncDir(dir);
    return true;
}

// Success is judged by the state afterwards, so a folder that already exists counts.
bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool FileUtils::removeDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is left alone and gives false. A
    // path that does not exist gives true.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return !fs::exists(fs::symlink_status(path, ec));
    fs::remove_all(path, ec);
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}

// A missing file gives false here, unlike removeDirectory(); unlink() also refuses folders.
bool FileUtils::removeFile(const std::string& path) {
    if (path.empty()) return false;
    return ::unlink(path.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dir) const {
    std::vector<std::string> out;
    std::string d = resolve(dir, true);
    if (d.empty()) return out;
    std::error_code ec;
    // The explicit increment(ec) replaces a range-for, whose ++ would throw. An error midway ends
    // the loop and keeps the entries found so far.
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
        std::string p = d + it->path().filename().string();
        std::error_code ec2;
        if (it->is_directory(ec2)) p += '/';
        out.push_back(std::move(p));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string FileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks.
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "tavora/";
    const char* home = std::getenv("HOME");
    std::string h = (home && home[0]) ? home : "/tmp";
    return withSlash(h) + ".local/share/tavora/";
}

// The path is cached but the folder is checked on each call, so one deleted meanwhile is made
// again. The path is returned even when creating it fails.
std::string FileUtils::getWritablePath() const {
    if (writable_.empty()) writable_ = defaultWritablePath();
    std::error_code ec;
    if (!fs::is_directory(writable_, ec)) fs::create_directories(writable_, ec);
    return writable_;
}

// An empty argument drops the cached path, so the next getWritablePath() goes back to the default.
void FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        writable_.clear();
        return;
    }
    std::string d = dir;
    if (!isAbsolutePath(d)) {
        std::error_code ec;
        d = (fs::current_path(ec) / d).lexically_normal().string();
    }
    writable_ = withSlash(d);
}

}  // namespace eng

// ZipArchive.cpp: entry listing, block reads and guarded extraction on libzip.
#include "engine/services/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/services/ZipLibrary.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Only where an archive exists or is being opened, so the library is loaded.
const ZipLibrary& zipLib() { return *ZipLibrary::get(); }

bool setError(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Writes all of [data, data+n) to fd, retrying short writes.
bool writeAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path) {
    if (!ZipLibrary::get()) return nullptr;
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    if (ec) return nullptr;
    int err = 0;
    zip_t* za = zipLib().open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) return nullptr;
    std::unique_ptr<ZipArchive> a(new ZipArchive());
    if (!a->load(za, size)) return nullptr;
    return a;
}

std::unique_ptr<ZipArchive> ZipArchive::openFromMemory(std::vector<uint8_t> data) {
    if (data.empty() || !ZipLibrary::get()) return nullptr;
    std::unique_ptr<ZipArchive> a(new ZipArchive());
    a->memory_ = std::move(data);
    zip_error_t zerr;
    zipLib().error_init(&zerr);
    zip_source_t* src = zipLib().source_buffer_create(a->memory_.data(), a->memory_.size(), 0, &zerr);
    if (!src) {
        zipLib().error_fini(&zerr);
        return nullptr;
    }
    zip_t* za = zipLib().open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    zipLib().error_fini(&zerr);
    if (!za) {
        zipLib().source_free(src);
        return nullptr;
    }
    if (!a->load(za, a->memory_.size())) return nullptr;
    return a;
}

ZipArchive::~ZipArchive() {
    if (zip_) zipLib().discard(zip_);
}

bool ZipArchive::load(zip_t* za, uint64_t archiveSize) {
    zip_ = za;
    archiveSize_ = archiveSize;
    zip_int64_t n = zipLib().get_num_entries(za, 0);
    if (n < 0) return false;
    entries_.reserve(static_cast<size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zipLib().stat_init(&st);
        if (zipLib().stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) return false;
        ZipEntry e;
        e.index = static_cast<uint64_t>(i);
        e.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.isDirectory = !e.name.empty() && e.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zipLib().file_get_external_attributes(za, e.index, 0, &opsys, &attr) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            mode_t type = static_cast<mode_t>((attr >> 16) & S_IFMT);
            e.isSymlink = type == S_IFLNK;
            e.isSpecial = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
        }
        entries_.push_back(std::move(e));
    }
    return true;
}

bool ZipArchive::isSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (unsigned char c : name)
        if (c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    std::string body = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    if (body.empty()) return false;
    size_t start = 0;
    while (start <= body.size()) {
        size_t slash = body.find('/', start);
        if (slash == std::string::npos) slash = body.size();
        std::string part = body.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

bool ZipArchive::validate(const ZipLimits& limits, std::string* error) const {
    if (entries_.size() > limits.maxEntries)
        return setError(error, "too many entries: " + std::to_string(entries_.size()));
    uint64_t total = 0, packed = 0;
    for (const auto& e : entries_) {
        if (!isSafeEntryName(e.name)) return setError(error, "unsafe entry name: " + e.name);
        if (e.isSymlink) return setError(error, "symbolic link entry: " + e.name);
        if (e.isSpecial) return setError(error, "special file entry: " + e.name);
        if (e.size > limits.maxTotalSize || total + e.size > limits.maxTotalSize)
            return setError(error, "archive unpacks past the size cap");
        total += e.size;
        packed += e.compressedSize;
    }
    if (total > limits.ratioFloor) {
        // Compressed sizes come from the directory and may lie; the file size cannot.
        uint64_t base = std::max<uint64_t>(1, std::min(packed ? packed : archiveSize_, archiveSize_));
        if (static_cast<double>(total) / static_cast<double>(base) > limits.maxRatio)
            return setError(error, "archive unpacks past the ratio cap");
    }
    return true;
}

bool ZipArchive::readEntry(uint64_t index, const std::function<bool(const uint8_t*, size_t)>& sink,
                           size_t blockSize) const {
    if (!zip_ || index >= entries_.size() || blockSize == 0) return false;
    const uint64_t declared = entries_[index].size;
    zip_file_t* f = zipLib().fopen_index(zip_, index, 0);
    if (!f) return false;
    std::vector<uint8_t> block(blockSize);
    uint64_t got = 0;
    bool ok = true;
    for (;;) {
        zip_int64_t n = zipLib().fread(f, block.data(), block.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
        // The caps were checked against the declared size: never deliver more than that.
        if (got > declared || !sink(block.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (zipLib().fclose(f) != 0) ok = false;
    return ok && got == declared;
}

bool ZipArchive::readEntry(uint64_t index, std::vector<uint8_t>& out) const {
    out.clear();
    if (index < entries_.size()) out.reserve(static_cast<size_t>(entries_[index].size));
    return readEntry(index, [&](const uint8_t* d, size_t n) {
        out.insert(out.end(), d, d + n);
        return true;
    });
}

namespace {

// What lies at p without following a final link: 0 none, 'l' link, 'd' folder, 'f' other.
char kindAt(const std::string& p) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) return 0;
    return S_ISLNK(st.st_mode) ? 'l' : S_ISDIR(st.st_mode) ? 'd' : 'f';
}

void syncPath(const std::string& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool ZipArchive::extractTo(const std::string& folder, const ZipLimits& limits,
                           std::string* error) const {
    if (!validate(limits, error)) return false;
    std::error_code ec;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty()) return setError(error, "no folder to unpack into");
    const fs::path parent = fs::path(root).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec) && !fs::create_directories(parent, ec))
        return setError(error, "cannot create " + parent.string());

    // Everything is unpacked into a fresh folder beside the target first, so a failure part
    // way leaves the target exactly as it was; only complete, synced files are moved in.
    std::string tmpl = root + ".unpack-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return setError(error, "cannot create a staging folder beside " + root);
    const std::string staging = tmpl;
    auto fail = [&](const std::string& why) {
        fs::remove_all(staging, ec);  // holds only what this call made; links are not followed
        return setError(error, why);
    };
    std::vector<std::string> files;  // relative paths of the unpacked files
    std::vector<std::string> dirs;   // relative paths of every folder, parents first
    auto makeDirs = [&](const std::string& rel) {
        size_t start = 0;
        while (start < rel.size()) {
            size_t slash = rel.find('/', start);
            if (slash == std::string::npos) slash = rel.size();
            const std::string sub = rel.substr(0, slash);
            const std::string at = staging + "/" + sub;
            const char k = kindAt(at);
            if (k == 0) {
                if (::mkdir(at.c_str(), 0755) != 0) return false;
                dirs.push_back(sub);
            } else if (k != 'd') {
                return false;  // a file of the archive already holds that name
            }
            start = slash + 1;
        }
        return true;
    };
    for (const auto& e : entries_) {
        const std::string rel = e.isDirectory ? e.name.substr(0, e.name.size() - 1) : e.name;
        if (e.isDirectory) {
            if (!makeDirs(rel)) return fail("cannot create " + rel);
            continue;
        }
        const size_t slash = rel.rfind('/');
        if (slash != std::string::npos && !makeDirs(rel.substr(0, slash)))
            return fail("cannot create the folder of " + rel);
        const std::string target = staging + "/" + rel;
        // O_EXCL: a name the archive holds twice is refused, never overwritten.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return fail("cannot write " + rel);
        bool ok = readEntry(e.index, [fd](const uint8_t* d, size_t n) { return writeAll(fd, d, n); });
        if (ok && ::fsync(fd) != 0) ok = false;
        if (::close(fd) != 0) ok = false;
        if (!ok) return fail("cannot unpack " + e.name);
        files.push_back(rel);
    }

    const char rootKind = kindAt(root);
    if (rootKind == 'l' || rootKind == 'f') return fail(root + " is not a folder");
    if (rootKind == 0) {
        // Nothing there yet: the whole staging folder becomes the target in one rename.
        if (::rename(staging.c_str(), root.c_str()) != 0) return fail("cannot move the unpacked files into " + root);
        if (!parent.empty()) syncPath(parent.string());
        return true;
    }
    // Into an existing folder: every path is checked before anything moves. A folder of the
    // archive must be a real folder there (never a link to elsewhere), a file must not land
    // on a folder.
    for (const auto& d : dirs) {
        const char k = kindAt(root + "/" + d);
        if (k == 'l' || k == 'f') return fail("refused: " + d + " in " + root + " is a link or a file");
    }
    for (const auto& f : files) {
        const char k = kindAt(root + "/" + f);
        if (k == 'd') return fail("refused: " + f + " in " + root + " is a folder");
    }
    for (const auto& d : dirs) {
        const std::string at = root + "/" + d;
        if (kindAt(at) == 0 && ::mkdir(at.c_str(), 0755) != 0) return fail("cannot create " + at);
    }
    // Each file replaces its old version in one rename: readers see the old or the new file.
    for (const auto& f : files) {
        const std::string from = staging + "/" + f, to = root + "/" + f;
        if (kindAt(to) == 'l') ::unlink(to.c_str());  // the link itself, not what it points at
        if (::rename(from.c_str(), to.c_str()) != 0) return fail("cannot move " + f + " into " + root);
    }
    syncPath(root);
    for (const auto& d : dirs) syncPath(root + "/" + d);
    fs::remove_all(staging, ec);
    return true;
}

bool ZipArchive::extractFile(const std::string& zipPath, const std::string& folder,
                             const ZipLimits& limits, std::string* error) {
    auto a = open(zipPath);
    if (!a) return setError(error, "cannot open archive " + zipPath);
    return a->extractTo(folder, limits, error);
}

}  // namespace eng

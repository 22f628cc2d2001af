// ZipArchive.cpp: entry listing, block reads and guarded extraction on libzip.
#include "engine/services/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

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
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    if (ec) return nullptr;
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) return nullptr;
    std::unique_ptr<ZipArchive> a(new ZipArchive());
    if (!a->load(za, size)) return nullptr;
    return a;
}

std::unique_ptr<ZipArchive> ZipArchive::openFromMemory(std::vector<uint8_t> data) {
    if (data.empty()) return nullptr;
    std::unique_ptr<ZipArchive> a(new ZipArchive());
    a->memory_ = std::move(data);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(a->memory_.data(), a->memory_.size(), 0, &zerr);
    if (!src) {
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    zip_error_fini(&zerr);
    if (!za) {
        zip_source_free(src);
        return nullptr;
    }
    if (!a->load(za, a->memory_.size())) return nullptr;
    return a;
}

ZipArchive::~ZipArchive() {
    if (zip_) zip_discard(zip_);
}

bool ZipArchive::load(zip_t* za, uint64_t archiveSize) {
    zip_ = za;
    archiveSize_ = archiveSize;
    zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0) return false;
    entries_.reserve(static_cast<size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) return false;
        ZipEntry e;
        e.index = static_cast<uint64_t>(i);
        e.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.isDirectory = !e.name.empty() && e.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(za, e.index, 0, &opsys, &attr) == 0 &&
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
    zip_file_t* f = zip_fopen_index(zip_, index, 0);
    if (!f) return false;
    std::vector<uint8_t> block(blockSize);
    uint64_t got = 0;
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_fread(f, block.data(), block.size());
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
    if (zip_fclose(f) != 0) ok = false;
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

bool ZipArchive::extractTo(const std::string& folder, const ZipLimits& limits,
                           std::string* error) const {
    if (!validate(limits, error)) return false;
    std::error_code ec;
    const fs::path root(folder);
    std::vector<fs::path> madeDirs, madeFiles;
    auto rollback = [&](const std::string& why) {
        for (auto it = madeFiles.rbegin(); it != madeFiles.rend(); ++it) fs::remove(*it, ec);
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) fs::remove(*it, ec);
        return setError(error, why);
    };
    // Creates each missing folder of `rel` under root, remembering the new ones.
    auto makeDirs = [&](const fs::path& dir) {
        fs::path at;
        for (const auto& part : dir) {
            at = at.empty() ? part : at / part;
            if (fs::is_directory(at, ec)) continue;
            if (!fs::create_directory(at, ec) && !fs::is_directory(at, ec)) return false;
            madeDirs.push_back(at);
        }
        return true;
    };
    if (!makeDirs(root)) return rollback("cannot create " + folder);

    for (const auto& e : entries_) {
        std::string rel = e.isDirectory ? e.name.substr(0, e.name.size() - 1) : e.name;
        fs::path target = root / fs::path(rel);
        if (e.isDirectory) {
            if (!makeDirs(target)) return rollback("cannot create " + target.string());
            continue;
        }
        if (!makeDirs(target.parent_path())) return rollback("cannot create " + target.parent_path().string());
        // O_NOFOLLOW: never write through a link that happens to sit in the target folder.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return rollback("cannot write " + target.string());
        madeFiles.push_back(target);
        bool ok = readEntry(e.index, [fd](const uint8_t* d, size_t n) { return writeAll(fd, d, n); });
        if (::close(fd) != 0) ok = false;
        if (!ok) return rollback("cannot unpack " + e.name);
    }
    return true;
}

bool ZipArchive::extractFile(const std::string& zipPath, const std::string& folder,
                             const ZipLimits& limits, std::string* error) {
    auto a = open(zipPath);
    if (!a) return setError(error, "cannot open archive " + zipPath);
    return a->extractTo(folder, limits, error);
}

}  // namespace eng

// StaticFiles.cpp: safe static file replies with validators.
#include "server/core/StaticFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace srv {

namespace {

// Turns a requested name into a file reply in two stages. The text of the name is checked segment
// by segment, then the file system resolves the real path, which must still lie under the root. A
// name that fails either stage gets a plain 404. For a file that passes, the reply carries an ETag
// built from size and modification time, and is either an empty 304 or a 200 that names the file
// by path and size without reading its content.
bool safeSegment(const std::string& s) {
    if (s.empty() || s.size() > 128 || s[0] == '.') return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string contentTypeOf(const std::string& path) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".json")) return "application/json";
    if (ends(".zip")) return "application/zip";
    if (ends(".webp")) return "image/webp";
    if (ends(".png")) return "image/png";
    if (ends(".html")) return "text/html; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

std::optional<std::string> resolveStaticPath(const std::string& root, const std::string& relative) {
    if (root.empty() || relative.empty() || relative.size() > 512) return std::nullopt;
    size_t start = 0;
    // The <= makes a trailing slash count: "a/" gives the segments "a" and "", and the empty one
    // is refused. A leading or double slash fails the same way.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (!safeSegment(relative.substr(start, end - start))) return std::nullopt;
        start = end + 1;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // The root is resolved too, so that a root reached through a link still compares equal to the
    // start of the resolved file path.
    fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path full = fs::canonical(base / relative, ec);
    if (ec) return std::nullopt;
    // A symbolic link inside the tree must not lead out of it.
    auto rel = full.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    return full.string();
}

Reply serveStatic(const std::string& root, const std::string& relative, const Request& req) {
    auto path = resolveStaticPath(root, relative);
    Reply r;
    r.contentType = "text/plain; charset=utf-8";
    if (!path) {
        r.status = 404;
        r.body = "not found\n";
        return r;
    }
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
        r.status = 404;
        r.body = "not found\n";
        return r;
    }
    char etag[64];
    // Size and time in nanoseconds, both in hex: a 255-byte file gets a tag starting with "ff-.
    // The quotes are part of the tag.
    std::snprintf(etag, sizeof(etag), "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec));
    r.headers.emplace_back("ETag", etag);
    // no-cache lets a client keep its copy but makes it ask again before each use, which the ETag
    // can answer with a 304.
    r.headers.emplace_back("Cache-Control", "no-cache");
    if (req.header("if-none-match") == etag) {
        r.status = 304;
        r.body.clear();
        r.contentType.clear();
        return r;
    }
    r.status = 200;
    r.contentType = contentTypeOf(*path);
    r.filePath = *path;
    r.fileSize = static_cast<uint64_t>(st.st_size);
    return r;
}

}  // namespace srv

// ZipWriter.cpp: deterministic zip archives through libzip's in-memory sources.
#include "tools/content/lib/ZipWriter.h"

#include <zip.h>

#include <filesystem>
#include <set>

namespace content {

namespace {

// 1 August 2016, 00:00 in MS-DOS form: set directly, so the local time zone plays no part.
constexpr zip_uint16_t kDosDate = ((2016 - 1980) << 9) | (8 << 5) | 1;
// Zero is midnight. Like the date, it is the same for each entry, so the clock of the building
// machine never reaches the archive.
constexpr zip_uint16_t kDosTime = 0;
// A zip entry made on Unix keeps its mode in the upper 16 bits of the external attributes, hence
// the shift. 0100644 is a regular file with rw-r--r--, 040755 below a directory with rwxr-xr-x.
constexpr zip_uint32_t kFileMode = 0100644u << 16;
constexpr zip_uint32_t kFolderMode = 040755u << 16;

bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // One trailing slash marks a folder and is dropped first, so "a/b/" is checked as "a" and "b".
    // "a//" still leaves an empty part and is refused.
    const std::string body = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    while (start <= body.size()) {
        const size_t end = body.find('/', start);
        const std::string part = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::vector<ZipItem> withFolders(const std::vector<ZipItem>& items) {
    std::vector<ZipItem> out;
    // Holds each folder already put out. A folder item that comes after its own files is dropped,
    // because its entry was made for the first of them; repeated file items pass through and are
    // left for writeZip to refuse.
    std::set<std::string> folders;
    for (const ZipItem& it : items) {
        for (size_t slash = it.name.find('/'); slash != std::string::npos; slash = it.name.find('/', slash + 1)) {
            const std::string folder = it.name.substr(0, slash + 1);
            // The item is itself this folder. It is added below from the item, not made here, so
            // it goes in once.
            if (folder == it.name) break;
            if (folders.insert(folder).second) out.push_back({folder, ""});
        }
        if (!it.isFolder() || folders.insert(it.name).second) out.push_back(it);
    }
    return out;
}

bool writeZip(const std::string& path, const std::vector<ZipItem>& items, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (items.empty()) return fail("an archive needs at least one entry");
    std::set<std::string> names, folders;
    // All names and their order are checked before anything on disk is touched, so a refused list
    // leaves an existing archive as it was.
    for (const ZipItem& it : items) {
        if (!safeName(it.name)) return fail("unsafe entry name '" + it.name + "'");
        if (!names.insert(it.name).second) return fail("entry '" + it.name + "' appears twice");
        // For a folder the search starts before its closing slash: "a/b/" has 4 characters, the
        // search starts at index 2, finds the slash at 1 and gives the parent "a/". "a/" itself
        // has no parent and passes.
        const size_t slash = it.name.find_last_of('/', it.isFolder() ? it.name.size() - 2 : std::string::npos);
        if (slash != std::string::npos && !folders.count(it.name.substr(0, slash + 1)))
            return fail("entry '" + it.name + "' comes before its folder");
        if (it.isFolder()) folders.insert(it.name);
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".part";
    fs::remove(tmp, ec);
    int zerr = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) return fail("cannot create the archive");
    for (const ZipItem& it : items) {
        zip_int64_t index = -1;
        if (it.isFolder()) {
            // libzip adds the closing slash of a directory entry itself, so the name goes in
            // without it.
            index = zip_dir_add(za, it.name.substr(0, it.name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* src = zip_source_buffer(za, it.bytes.data(), it.bytes.size(), 0);
            if (src) {
                index = zip_file_add(za, it.name.c_str(), src, ZIP_FL_ENC_UTF_8);
                // Once zip_file_add succeeds the archive owns the source; only after a failure
                // must it be freed here.
                if (index < 0) zip_source_free(src);
            }
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (index < 0 || zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, it.isFolder() ? kFolderMode : kFileMode) != 0 ||
            (!it.isFolder() && zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9) != 0)) {
            // The text belongs to the archive handle, so it is copied before zip_discard frees
            // that handle.
            const std::string why = zip_strerror(za);
            zip_discard(za);
            return fail("cannot add '" + it.name + "': " + why);
        }
    }
    // The buffers above are read here, while the items are still alive.
    if (zip_close(za) != 0) {
        const std::string why = zip_strerror(za);
        zip_discard(za);
        fs::remove(tmp, ec);
        return fail("cannot write: " + why);
    }
    fs::rename(tmp, path, ec);
    if (ec) return fail("cannot rename the archive into place");
    return true;
}

}  // namespace content

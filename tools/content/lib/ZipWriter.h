// ZipWriter.h: writes zip archives that are byte-identical for the same entries (libzip).
#pragma once
#include <string>
#include <vector>

namespace content {

struct ZipItem {
    std::string name;    // '/'-separated; a folder ends with '/'
    std::string bytes;   // file content (empty for folders)

    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

// Every entry carries the same fixed date, permissions and compression, in the given order, so
// a rebuild of the same content gives the same bytes. Folders must come before their files
// (the game unpacks entries in order and creates folders only from folder entries). Names are
// checked: relative, no "..", no backslashes. The archive is written to a temporary file and
// renamed, so a failed write leaves no partial archive.
bool writeZip(const std::string& path, const std::vector<ZipItem>& items, std::string* error = nullptr);

// The folder entries every file needs, added in front of their first file, in the given order:
// {"a/b/c.txt"} becomes {"a/", "a/b/", "a/b/c.txt"}.
std::vector<ZipItem> withFolders(const std::vector<ZipItem>& items);

}  // namespace content

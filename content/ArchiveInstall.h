// ArchiveInstall.h: installs a downloaded zip atomically beside itself: everything is unpacked
// into a staging folder and checked before anything in place changes.
#pragma once
#include <functional>
#include <string>

namespace archive_install {

enum class Mode {
    // Each unpacked top-level folder replaces the one of the same name (a category, a day).
    Replace,
    // Unpacked files are laid over what is there; files the archive does not hold stay (icons).
    Merge,
};

struct Request {
    std::string zipPath;
    // When set, this top-level folder must be in the archive and pass `check` (given its
    // staged path) before anything is moved into place, and it is all that is moved.
    std::string requiredFolder;
    std::function<bool(const std::string& stagedFolder)> check;
    Mode mode = Mode::Replace;
};

// True when the archive was unpacked, checked and moved into place; the zip is then deleted.
// On any failure nothing in place has changed, the staging folder is gone and the zip is
// deleted (a broken download is fetched again rather than unpacked twice).
bool install(const Request& request, std::string* error = nullptr);

// The staging folder used for a zip ("<dir>/.<name>.staging"); left over only by a kill
// during an install, and removed by the next install or by clearStale.
std::string stagingFolderFor(const std::string& zipPath);
// Removes staging folders left in dir by an interrupted install.
void clearStale(const std::string& dir);

}  // namespace archive_install

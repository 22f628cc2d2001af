// ArchiveInstall.cpp: staged unpacking, checking and moving into place of downloaded archives.
#include "content/ArchiveInstall.h"

#include <filesystem>

#include "engine/services/ZipArchive.h"

namespace archive_install {

namespace {
namespace fs = std::filesystem;

// Unpacks a zip into a hidden staging folder beside it, checks the result there and then renames
// the top-level entries into the zip's own folder. Past the first lines of install, each exit runs
// cleanup, which deletes both staging and zip, and failures report through fail, whose error text
// is optional. clearStale removes staging folders that an interrupted run left behind.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Moves every file of from into to (creating folders), replacing files of the same name.
bool mergeInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return false;
    for (const auto& e : fs::directory_iterator(from, ec)) {
        const fs::path target = to / e.path().filename();
        if (e.is_directory() && !e.is_symlink()) {
            // symlink_status does not follow links, so a link to a folder is removed here instead
            // of being merged through into the place it points to.
            if (fs::exists(target, ec) && !fs::is_directory(fs::symlink_status(target, ec))) fs::remove(target, ec);
            if (!mergeInto(e.path(), target)) return false;
            continue;
        }
        // A rename cannot put a file over a folder, so the folder goes first.
        if (fs::is_directory(fs::symlink_status(target, ec))) fs::remove_all(target, ec);
        fs::rename(e.path(), target, ec);
        if (ec) return false;
    }
    return !ec;
}
}  // namespace

std::string stagingFolderFor(const std::string& zipPath) {
    const fs::path p(zipPath);
    return (p.parent_path() / ("." + p.stem().string() + ".staging")).string();
}

void clearStale(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // More than 9 characters means the dot, a name and the 8 of ".staging": ".a.staging" has
        // 10 and matches.
        if (name.size() > 9 && name[0] == '.' && name.compare(name.size() - 8, 8, ".staging") == 0)
            fs::remove_all(e.path(), ec);
    }
}

bool install(const Request& r, std::string* error) {
    std::error_code ec;
    const fs::path zip(r.zipPath);
    const fs::path dir = zip.parent_path();
    const fs::path staging = stagingFolderFor(r.zipPath);
    auto cleanup = [&] {
        fs::remove_all(staging, ec);
        fs::remove(zip, ec);
    };
    if (dir.empty()) {
        cleanup();
        return fail(error, "no folder");
    }
    // Leftovers of an interrupted install would otherwise mix with the new files.
    fs::remove_all(staging, ec);
    auto archive = eng::ZipArchive::open(r.zipPath);
    if (!archive) return cleanup(), fail(error, "not a readable archive");
    std::string why;
    if (!archive->extractTo(staging.string(), eng::ZipLimits{}, &why)) return cleanup(), fail(error, why);
    if (!r.requiredFolder.empty()) {
        const fs::path need = staging / r.requiredFolder;
        // Links are not followed, so a link under the required name is refused.
        if (!fs::is_directory(fs::symlink_status(need, ec))) return cleanup(), fail(error, "no folder " + r.requiredFolder);
        if (r.check && !r.check(need.string())) return cleanup(), fail(error, "the content does not check");
    }
    for (const auto& e : fs::directory_iterator(staging, ec)) {
        // With a required folder, that folder is all an archive may bring.
        if (!r.requiredFolder.empty() && e.path().filename() != r.requiredFolder) continue;
        const fs::path target = dir / e.path().filename();
        // Only folders are merged; a top-level file replaces its namesake in either mode.
        if (r.mode == Mode::Merge && e.is_directory()) {
            if (!mergeInto(e.path(), target)) return cleanup(), fail(error, "cannot move into place");
            continue;
        }
        // A rename fails on a folder that is not empty, so the old one is removed first.
        fs::remove_all(target, ec);
        fs::rename(e.path(), target, ec);
        if (ec) return cleanup(), fail(error, "cannot move into place");
    }
    cleanup();
    return true;
}

}  // namespace archive_install

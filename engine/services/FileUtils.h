// FileUtils.h: resource lookup through search paths, file reading and atomic writing, folders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Main-thread service (lookups are also safe from workers while the search paths do not change).
// Relative names are looked up in each search path in order, then in the resource root itself;
// search paths are relative to the resource root unless absolute. Absolute names pass through
// when they exist. Paths returned for directories end with '/'.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Resource root: defaults to the current directory.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of a file (or directory) reachable through the search paths; "" if none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& dir) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    // Reads a file found through the search paths; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    // Size in bytes, -1 when missing.
    long long getFileSize(const std::string& name) const;

    // Writes atomically: a temporary file in the same folder, fsync, rename over the target,
    // fsync of the folder. Readers see the old content or the new one, never a mix.
    bool writeStringToFile(const std::string& data, const std::string& path);
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path);
    bool writeBytes(const void* data, size_t size, const std::string& path);

    // Creates the folder and its missing parents; true if it exists afterwards.
    bool createDirectory(const std::string& path);
    // Removes the folder with everything in it; true if it is gone afterwards.
    bool removeDirectory(const std::string& path);
    bool removeFile(const std::string& path);
    // Renames a file or folder, replacing a file at the target.
    bool renameFile(const std::string& from, const std::string& to);
    // Full paths of the entries of a folder (found like a file), sorted by name; folders end
    // with '/'. Empty when the folder is missing.
    std::vector<std::string> listFiles(const std::string& dir) const;

    // The per-user writable folder (settings, downloads, logs), created on demand, ending with
    // '/': $XDG_DATA_HOME/tavora/, else ~/.local/share/tavora/, unless set.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);
    static std::string defaultWritablePath();

private:
    FileUtils();
    std::string resolve(const std::string& name, bool wantDir) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    mutable std::string writable_;
};

}  // namespace eng

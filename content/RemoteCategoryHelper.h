// RemoteCategoryHelper.h: downloadable categories: the catalogue and its icon pack kept fresh in
// the download folder, one category's archive fetched and installed on demand, and progress
// reported to the download dialog.
#pragma once
#include <functional>
#include <set>
#include <string>

#include <rapidjson/document.h>

class RemoteCategoryHelper {
public:
    // Progress past 100: the category is unpacked, checked and installed.
    static constexpr int kInstalled = 101;
    static constexpr double kFreshSeconds = 50400;

    static RemoteCategoryHelper* getInstance();
    bool init() { return true; }
    // Back to a fresh start of the process (tests).
    void reset();

    // The writable folder + "main-puzzle/", always ending with a separator.
    std::string getWritePath();
    void setWritePath(const std::string& path);

    void loadMetaDataJSON();
    // Completion of "category-metadata.json" or "iconpack_webp.zip".
    void handleDownloadStatus(const std::string& fileName, bool ok);
    // Progress of any other download; only "main-puzzle/categories/<id>.zip" is ours.
    void handleDownloadProgress(const std::string& fileName, int percent);

    // Whether a category is installed: its folder holds a level file that unscrambles and parses.
    bool isCategoryDownloaded(const std::string& id);
    // Asks for a category's archive unless it is installed or already on its way.
    void downloadCategoryData(const std::string& id);
    void removeCategoryData(const std::string& id);
    bool decompress(const std::string& zipPath, const std::string& id);
    // The part of path before its last separator (the path itself without one).
    static std::string basename(const std::string& path);
    // The category id of a progress name: exactly "main-puzzle/categories/<id>.zip"; "" otherwise.
    static std::string categoryOfProgressName(const std::string& name);

    bool isMetadataLoaded() const { return metadataLoaded_; }
    bool isIconsReady() const { return iconsReady_; }
    bool isDownloading(const std::string& id) const { return downloading_.count(id) > 0; }

    // The download dialog's listener (category id, percent; kInstalled; -1 on failure). The
    // owner token lets a listener remove only itself.
    using Listener = std::function<void(const std::string& id, int value)>;
    void setProgressListener(const void* owner, Listener listener);
    void removeProgressListener(const void* owner);
    bool hasProgressListener() const { return bool(listener_); }

private:
    RemoteCategoryHelper() = default;
    void requestCatalogue();
    void settleIcons();
    void report(const std::string& id, int value);

    std::string writePath_;
    bool metadataLoaded_ = false;
    bool iconsReady_ = false;
    int iconPackVersion_ = 0;
    int retries_ = 0;
    std::set<std::string> downloading_;
    const void* listenerOwner_ = nullptr;
    Listener listener_;
};

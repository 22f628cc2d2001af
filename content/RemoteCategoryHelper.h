// RemoteCategoryHelper.h: downloadable categories (first cut: its folder and download reports).
#pragma once
#include <string>

class RemoteCategoryHelper {
public:
    static RemoteCategoryHelper* getInstance();
    bool init() { return true; }

    // The writable folder + "main-puzzle/", always ending with a separator.
    std::string getWritePath();
    void setWritePath(const std::string& path);

    // Completion of "category-metadata.json" or "iconpack_webp.zip".
    void handleDownloadStatus(const std::string& fileName, bool ok);
    // Progress of any other download; only "main-puzzle/categories/<id>.zip" is ours.
    void handleDownloadProgress(const std::string& fileName, int percent);

    // Reads the downloaded category metadata; no effect yet (no category is downloadable).
    void loadMetaDataJSON();
    // Whether a remote category's files are on the device; false for now.
    bool isCategoryDownloaded(const std::string& id);
    // Starts downloading a remote category; no effect yet.
    void downloadCategoryData(const std::string& id);

private:
    RemoteCategoryHelper() = default;
    std::string writePath_;
};

// RemoteCategoryHelper.cpp: the download folder; download reports are ignored for now.
#include "content/RemoteCategoryHelper.h"

#include "daily/DailyQuizHelper.h"
#include "engine/services/FileUtils.h"

RemoteCategoryHelper* RemoteCategoryHelper::getInstance() {
    static RemoteCategoryHelper instance;
    return &instance;
}

std::string RemoteCategoryHelper::getWritePath() {
    if (writePath_.empty()) writePath_ = eng::FileUtils::getInstance()->getWritablePath() + "main-puzzle/";
    return writePath_;
}

void RemoteCategoryHelper::setWritePath(const std::string& path) {
    writePath_ = path;
    if (!writePath_.empty() && writePath_.back() != '/') writePath_ += '/';
}

void RemoteCategoryHelper::handleDownloadStatus(const std::string&, bool) {}

void RemoteCategoryHelper::handleDownloadProgress(const std::string&, int) {}

// No downloadable catalogue yet: its icon pack is settled at once, so the daily quiz's
// metadata loads now.
void RemoteCategoryHelper::loadMetaDataJSON() { DailyQuizHelper::getInstance()->loadMetaDataJSON(); }

bool RemoteCategoryHelper::isCategoryDownloaded(const std::string&) { return false; }

void RemoteCategoryHelper::downloadCategoryData(const std::string&) {}

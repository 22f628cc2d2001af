// DailyQuizHelper.cpp: the daily quiz folder; download reports are ignored for now.
#include "daily/DailyQuizHelper.h"

#include "engine/services/FileUtils.h"

DailyQuizHelper* DailyQuizHelper::getInstance() {
    static DailyQuizHelper instance;
    return &instance;
}

std::string DailyQuizHelper::getWritePath() {
    if (writePath_.empty()) {
        writePath_ = eng::FileUtils::getInstance()->getWritablePath() + "daily-quiz/";
        eng::FileUtils::getInstance()->createDirectory(writePath_);
    }
    return writePath_;
}

void DailyQuizHelper::setWritePath(const std::string& path) {
    writePath_ = path;
    if (!writePath_.empty() && writePath_.back() != '/') writePath_ += '/';
}

void DailyQuizHelper::handleDownloadStatus(const std::string&, bool) {}

void DailyQuizHelper::handleDownloadProgress(const std::string&, int) {}

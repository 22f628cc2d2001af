// DailyQuizHelper.cpp: the daily quiz folder; download reports are ignored for now.
#include "daily/DailyQuizHelper.h"

#include "engine/core/Clock.h"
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

void DailyQuizHelper::setQuizCompleted(const std::string&) {}

int DailyQuizHelper::getTotalDailyQuizzesCompleted() { return 0; }

std::string DailyQuizHelper::getDayName(int day, int month, int year) {
    static const char* const kNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Sakamoto's rule for the weekday of a Gregorian date.
    static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return "";
    if (month < 3) year -= 1;
    const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
    return kNames[(w + 7) % 7];
}

void DailyQuizHelper::handleDownloadStatus(const std::string&, bool) {}

void DailyQuizHelper::handleDownloadProgress(const std::string&, int) {}

bool DailyQuizHelper::canShowDailyQuiz() { return true; }

std::tm DailyQuizHelper::getLocalTime() {
    std::time_t now = std::time_t(eng::Clock::getInstance().wallTime());
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

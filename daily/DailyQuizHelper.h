// DailyQuizHelper.h: the daily quiz service (first cut: its folder and download reports).
#pragma once
#include <string>

class DailyQuizHelper {
public:
    static DailyQuizHelper* getInstance();
    virtual ~DailyQuizHelper() = default;

    // The writable folder + "daily-quiz/", created on demand; ends with '/'.
    virtual std::string getWritePath();
    virtual void setWritePath(const std::string& path);

    // Completion of "metadata.json" or "smileypack_webp.zip".
    void handleDownloadStatus(const std::string& fileName, bool ok);
    // Progress of any other download; names that are not day archives are ignored.
    void handleDownloadProgress(const std::string& fileName, int percent);

private:
    DailyQuizHelper() = default;
    std::string writePath_;
};

// DailyQuizHelper.h: the daily quiz service (first cut: its folder and download reports).
#pragma once
#include <ctime>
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

    // Completion of a day's quiz, as the grid reports it; neutral for now (nothing is counted).
    void setQuizCompleted(const std::string& quizId);
    int getTotalDailyQuizzesCompleted();
    // The day's name ("Monday" ...) for a date of the Gregorian calendar.
    std::string getDayName(int day, int month, int year);
    // Whether the quiz can open; true for now (no download to wait for).
    bool canShowDailyQuiz();
    // The quiz clock: the wall clock's local time for now.
    std::tm getLocalTime();

private:
    DailyQuizHelper() = default;
    std::string writePath_;
};

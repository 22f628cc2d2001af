// DailyQuizHelper.h: the daily quiz service: the quiz clock and its time service, the month
// lists from the metadata, the day archives and the per-day status.
#pragma once
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "daily/DailyQuizRules.h"

namespace eng {
struct HttpResponse;
}

class DailyQuizHelper {
public:
    enum DailyQuizStatus { LOCKED = 0, UNLOCKED = 1, COMPLETED = 2 };
    // Reports past 100: the archive is unpacked and installed.
    static constexpr int kUnpacked = 101;

    static DailyQuizHelper* getInstance();
    // The instance when one was made, else null (for callers that must not start one).
    static DailyQuizHelper* existingInstance();
    virtual ~DailyQuizHelper() = default;

    // The writable folder + "daily-quiz/", created on demand; ends with '/'.
    virtual std::string getWritePath();
    virtual void setWritePath(const std::string& path);
    virtual std::vector<int> getPuzzleAvailableDays();
    virtual void setPuzzleAvailableDays(const std::vector<int>& days);

    // Time service.
    void loadCurrentDataTime();
    void onDataTimeResponse(const eng::HttpResponse& response);
    // The app came back: an unsynchronised clock asks again at once.
    void onForeground();
    bool canShowDailyQuiz() const { return clock_.synced; }
    // The quiz clock in the device's time zone (tm_mon 0..11).
    std::tm getLocalTime();
    static std::tm convertEpochToLocalTime(double seconds);
    double quizSeconds() const;
    // Forgets the clock's answer and every cached list (tests, a new install).
    void reset();

    static int getZeller(int day, int month, int year) { return daily_rules::zeller(day, month, year); }
    static std::string getMonthName(int month, bool upper) { return daily_rules::monthName(month, upper); }
    static int getMonthDays(int month, int year) { return daily_rules::monthDays(month, year); }

    // Metadata and the day-icon pack.
    void loadMetaDataJSON();
    bool isMetadataLoaded() const { return metadataLoaded_; }
    bool isSmileyPackReady() const { return smileyPackReady_; }
    void handleDownloadStatus(const std::string& fileName, bool ok);
    void handleDownloadProgress(const std::string& fileName, int percent);
    // Unpacks an archive beside itself through a staging folder (see archive_install): the
    // folder named like the archive is all it may bring. With requiredFile (which must parse
    // as JSON) the folder replaces the old one, else its files are laid over the old ones.
    // The archive is deleted either way.
    bool decompress(const std::string& archivePath, const std::string& requiredFile = "");
    static std::string basename(const std::string& path);

    // Month lists.
    void loadQuizAvailDaysInMonth(int month, int year);
    bool isQuizzesAvailableInMonth(int month, int year);
    bool isQuizAvailable(int day, int month, int year);
    bool isQuizAvailableOnTime(int day, int month, int year);
    bool isQuizAvailableOnServer(int day, int month, int year);
    // The label of a day of the loaded month, "" when absent.
    std::string getDayName(int day);
    // The label of a day of any month (loads that month).
    std::string getDayName(int day, int month, int year);
    std::string getIconUrl(int day);
    const std::vector<daily_rules::DayEntry>& monthEntries() const { return entries_; }

    // Status.
    int getQuizStatus(int day, int month, int year);
    void setQuizStatus(int day, int month, int year, DailyQuizStatus status);
    void discardProgressSaved(int day, int month, int year);
    void setQuizCompleted(const std::string& dateId);
    int getTotalDailyQuizzesCompleted();
    void trackEvents(int status, const std::string& dateId);
    bool isToday(int day, int month, int year);

    // Day archives.
    bool isQuizDownloaded(int day, int month, int year);
    void downloadQuiz(int day, int month, int year);
    bool isDownloading(const std::string& archive) const { return downloading_.count(archive) > 0; }

    bool isTutorialsShown();
    void setTutorialsShown();

    // The calendar's progress observer: it hears every report of day archives (archive name,
    // percent; kUnpacked once installed, -1 on failure). The owner token lets an observer
    // remove only itself.
    using Observer = std::function<void(const std::string& archive, int percent)>;
    void setProgressObserver(const void* owner, Observer observer);
    void removeProgressObserver(const void* owner);
    bool hasProgressObserver() const { return bool(observer_); }

    // Time requests sent so far (tests).
    int timeRequestsSent() const { return timeRequests_; }

private:
    DailyQuizHelper();
    void scheduleTimeRetry();
    void requestMetadata();
    void report(const std::string& archive, int percent);

    std::string writePath_;
    daily_rules::QuizClock clock_;
    bool timeInFlight_ = false;
    int timeAttempt_ = 0;
    int timeRequests_ = 0;
    unsigned timeGeneration_ = 0;

    rapidjson::Document metadata_;
    bool metadataLoaded_ = false;
    int metadataRetries_ = 0;
    bool smileyPackReady_ = false;
    int smileyPackVersion_ = 0;

    int loadedMonth_ = 0, loadedYear_ = 0;
    bool loadedWithMetadata_ = false;
    std::vector<daily_rules::DayEntry> entries_;

    std::set<std::string> downloading_;
    const void* observerOwner_ = nullptr;
    Observer observer_;
};

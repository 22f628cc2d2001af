// DailyQuizHelper.cpp: the quiz clock and time service, metadata and month lists, day
// archives, status keys and events.
#include "daily/DailyQuizHelper.h"

#include <algorithm>
#include <cstdio>

#include "app/GameConfig.h"
#include "content/ArchiveInstall.h"
#include "content/JsonRead.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/ZipArchive.h"
#include "platform/PlatformCalls.h"

namespace {
using daily_rules::DayEntry;

// Keeps the daily quiz's notion of time, its list of available days, its downloads and its stored
// status in one singleton. The clock is synced by an HTTP request that is retried after a growing
// number of failures, and the today checks read that clock. Metadata is loaded from a file while
// fresh and downloaded otherwise; it feeds a cache holding one month of day entries, which queries
// rebuild when the month, year or metadata state differs. Day archives are downloaded, unpacked
// and reported to a single observer. Statuses and progress live in the settings store.
constexpr const char* kTimeTimer = "timeServerTimeout";
constexpr const char* kMetadataTimer = "metadataRetry";
constexpr const char* kMetadataFile = "metadata.json";
constexpr const char* kSmileyPack = "smileypack_webp.zip";
constexpr const char* kDefaultIcon = "puzzles/daily_default/daily_default.webp";
// A hung time request is given up after this long; the retry then waits its back-off.
constexpr double kTimeRequestTimeout = 2.0;

DailyQuizHelper* g_instance = nullptr;

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
eng::FileUtils* files() { return eng::FileUtils::getInstance(); }

// Month and day are padded to two digits, so 5 March 2024 gives daily_quiz_status_20240305.
// Changing the form would orphan statuses already stored.
std::string statusKey(int day, int month, int year) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "daily_quiz_status_%d%02d%02d", year, month, day);
    return buf;
}

// Null when there is no director, so callers test the result before using it.
eng::Scheduler* scheduler() {
    eng::Director* d = eng::Director::getInstance();
    return d ? d->getScheduler() : nullptr;
}

// The root must be an array or an object; a file holding just a number or a string is refused.
bool jsonFileParses(const std::string& path) {
    rapidjson::Document d;
    return jsonread::parse(d, files()->getStringFromFile(path)) && (d.IsArray() || d.IsObject());
}
}  // namespace

// The first call also starts the time request. The instance is stored before that, so code reached
// from the request that asks for it gets the same object.
DailyQuizHelper* DailyQuizHelper::getInstance() {
    if (!g_instance) {
        // Never destroyed: timers and HTTP replies may still name it at exit.
        g_instance = new DailyQuizHelper();
        g_instance->loadCurrentDataTime();
    }
    return g_instance;
}

// Does not create the helper or start a time request; null until getInstance has been called.
DailyQuizHelper* DailyQuizHelper::existingInstance() { return g_instance; }

// A new RapidJSON document is null; making it an object gives member lookups something valid to
// search before metadata arrives.
DailyQuizHelper::DailyQuizHelper() { metadata_.SetObject(); }

// The result ends in a slash, so callers append file names directly. The folder is checked on
// every call and created again if it has gone.
std::string DailyQuizHelper::getWritePath() {
    if (writePath_.empty()) writePath_ = files()->getWritablePath() + "daily-quiz/";
    if (!files()->isDirectoryExist(writePath_)) files()->createDirectory(writePath_);
    return writePath_;
}

void DailyQuizHelper::setWritePath(const std::string& path) {
    writePath_ = path;
    // An empty path is left empty, which makes getWritePath fall back to its default folder.
    if (!writePath_.empty() && writePath_.back() != '/') writePath_ += '/';
}

std::vector<int> DailyQuizHelper::getPuzzleAvailableDays() {
    std::vector<int> days;
    for (const DayEntry& e : entries_) days.push_back(e.day);
    return days;
}

// The loaded month and year stay as they were, so a query for a different month replaces this
// list.
void DailyQuizHelper::setPuzzleAvailableDays(const std::vector<int>& days) {
    entries_.clear();
    for (int d : days) entries_.push_back(DayEntry{d, "", "nil.webp"});
}

// Returns the helper to its unsynced, unloaded state without sending a new request. The progress
// observer is kept.
void DailyQuizHelper::reset() {
    if (eng::Scheduler* s = scheduler()) {
        s->unschedule(kTimeTimer, this);
        s->unschedule(kMetadataTimer, this);
    }
    // A reply to a request sent before the reset still arrives; its captured generation no longer
    // matches, so it cannot sync the new clock or clear the flag of a newer request.
    ++timeGeneration_;
    clock_ = daily_rules::QuizClock{};
    timeInFlight_ = false;
    timeAttempt_ = 0;
    metadata_.SetObject();
    metadataLoaded_ = false;
    metadataRetries_ = 0;
    smileyPackReady_ = false;
    smileyPackVersion_ = 0;
    // Zero matches no real month, so the next query rebuilds the list.
    loadedMonth_ = loadedYear_ = 0;
    entries_.clear();
    downloading_.clear();
    writePath_.clear();
}

// ---- quiz clock and time service ------------------------------------------------------------

double DailyQuizHelper::quizSeconds() const {
    const eng::Clock& c = eng::Clock::getInstance();
    return clock_.quizSeconds(c.wallTime(), c.now());
}

// Drops the fraction of a second and converts to the device's time zone, so the quiz day changes
// at local midnight. localtime_r fills the caller's struct and not a shared static one.
std::tm DailyQuizHelper::convertEpochToLocalTime(double seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::tm DailyQuizHelper::getLocalTime() { return convertEpochToLocalTime(quizSeconds()); }

void DailyQuizHelper::loadCurrentDataTime() {
    // One request at a time: a timer or a foreground while one is out does nothing.
    if (clock_.synced || timeInFlight_) return;
    const std::string url = GameConfig::getInstance().timeServiceUrl;
    // Without a configured address nothing is sent and no retry is scheduled, so the clock stays
    // unsynced.
    if (url.empty()) return;
    // Set before sending, so that a reply delivered during the send call would clear it and not be
    // overwritten afterwards.
    timeInFlight_ = true;
    ++timeRequests_;
    eng::HttpRequest req;
    req.url = url;
    req.tag = "GET Time";
    req.timeout = kTimeRequestTimeout;
    req.connectTimeout = kTimeRequestTimeout;
    // Copied into the callback, which compares it with the member as it stands when the reply
    // arrives.
    const unsigned generation = timeGeneration_;
    eng::HttpClient::getInstance().send(std::move(req), [this, generation](const eng::HttpResponse& r) {
        if (generation != timeGeneration_) return;
        onDataTimeResponse(r);
    });
}

void DailyQuizHelper::scheduleTimeRetry() {
    eng::Scheduler* s = scheduler();
    if (!s) return;
    // The counter is raised after use, so the first failure asks for the delay of attempt 0.
    const double delay = daily_rules::retryDelay(timeAttempt_++);
    // Removes a retry still pending under this key, so that one timer at most is waiting.
    s->unschedule(kTimeTimer, this);
    s->schedule([this](float) { loadCurrentDataTime(); }, this, 0, 0, static_cast<float>(delay), false, kTimeTimer);
}

void DailyQuizHelper::onDataTimeResponse(const eng::HttpResponse& r) {
    // Cleared whatever the outcome; left set, it would make the scheduled retry return at once and
    // the clock would never sync.
    timeInFlight_ = false;
    if (clock_.synced) return;
    // Stays empty for a failed transfer, a status outside 200 to 299, bad JSON or an unusable
    // "dateString", so all of these share the one retry path below.
    std::optional<int64_t> seconds;
    if (r.succeeded && r.statusCode >= 200 && r.statusCode < 300) {
        rapidjson::Document d;
        if (jsonread::parse(d, r.bodyString()) && d.IsObject()) {
            if (const rapidjson::Value* v = jsonread::member(d, "dateString")) {
                if (v->IsString())
                    seconds = daily_rules::parseServerSeconds(std::string(v->GetString(), v->GetStringLength()));
                else if (v->IsInt64())
                    seconds = daily_rules::parseServerSeconds(v->GetInt64());
            }
        }
    }
    if (!seconds) {
        scheduleTimeRetry();
        return;
    }
    // Pairs the server's time with the now() reading of this moment. quizSeconds passes the same
    // now() clock, and the two must stay the same for the elapsed time to be right.
    clock_.setServerTime(static_cast<double>(*seconds), eng::Clock::getInstance().now());
    timeAttempt_ = 0;
    if (eng::Scheduler* s = scheduler()) s->unschedule(kTimeTimer, this);
    // The month lists depend on today.
    loadedMonth_ = loadedYear_ = 0;
}

// Coming back to the app drops the waiting retry and restarts the back-off from its first step, so
// the player does not sit out a long delay.
void DailyQuizHelper::onForeground() {
    if (clock_.synced || timeInFlight_) return;
    if (eng::Scheduler* s = scheduler()) s->unschedule(kTimeTimer, this);
    timeAttempt_ = 0;
    loadCurrentDataTime();
}

// ---- metadata and the icon pack -----------------------------------------------------------

void DailyQuizHelper::requestMetadata() {
    const std::string url = GameConfig::getInstance().contentServerUrl + "daily-quiz/" + kMetadataFile;
    const std::string dest = getWritePath() + kMetadataFile;
    // The last argument is the same constant that handleDownloadStatus compares with to recognise
    // this file.
    PCDownloadFile(url.c_str(), dest.c_str(), kMetadataFile);
}

// A missing or stale file leads to a download, whose success brings control back here through
// handleDownloadStatus, this time with a fresh stamp. A fresh file that does not parse to an
// object is deleted, so the next call downloads it again.
void DailyQuizHelper::loadMetaDataJSON() {
    const std::string path = getWritePath() + kMetadataFile;
    // With no stamp stored the age is counted from 0, which makes the file stale.
    const double stored = store()->getDoubleForKey("metadata_last_updated_time_new", 0);
    const double age = eng::Clock::getInstance().wallTime() - stored;
    // A negative age (the clock was set back) counts as stale.
    if (files()->isFileExist(path) && age >= 0 && age < daily_rules::kMetadataFreshSeconds) {
        rapidjson::Document d;
        if (!jsonread::parse(d, files()->getStringFromFile(path)) || !d.IsObject()) {
            files()->removeFile(path);
            return;
        }
        // Hands the parsed tree over without copying; the old one goes with d at the end of the
        // block.
        metadata_.Swap(d);
        metadataLoaded_ = true;
        loadedMonth_ = loadedYear_ = 0;
        smileyPackVersion_ = jsonread::integer(metadata_, "smiley-pack-version", 0);
        // With local version 3 and metadata version 4 the pack is fetched and becomes ready in
        // handleDownloadStatus; with equal versions it is ready at once.
        if (store()->getIntegerForKey("smiley_pack_local_version", 0) < smileyPackVersion_) {
            const std::string url = GameConfig::getInstance().contentServerUrl + "daily-quiz/" + kSmileyPack;
            const std::string dest = getWritePath() + kSmileyPack;
            PCDownloadFile(url.c_str(), dest.c_str(), kSmileyPack);
        } else {
            smileyPackReady_ = true;
        }
        return;
    }
    requestMetadata();
}

// Takes the outcome of the two named downloads, the metadata and the icon pack; other names fall
// through without effect.
void DailyQuizHelper::handleDownloadStatus(const std::string& name, bool ok) {
    if (name == kMetadataFile) {
        if (ok) {
            if (metadataLoaded_) return;
            // The stamp must be written before loading. With the old stamp the file would look
            // stale again and be requested once more. Whole seconds round down, so 1000.7 is
            // stored as 1000 and the age does not come out negative.
            store()->setDoubleForKey("metadata_last_updated_time_new",
                                     static_cast<double>(static_cast<long long>(eng::Clock::getInstance().wallTime())));
            store()->flush();
            loadMetaDataJSON();
        } else if (metadataRetries_ < 2) {
            // Two retries, each after a pause, never at once.
            const float delay = metadataRetries_ == 0 ? 5.0f : 30.0f;
            ++metadataRetries_;
            if (eng::Scheduler* s = scheduler())
                s->schedule([this](float) { requestMetadata(); }, this, 0, 0, delay, false, kMetadataTimer);
            else
                requestMetadata();
        }
        return;
    }
    if (name == kSmileyPack) {
        if (ok) {
            if (smileyPackReady_) return;
            // A pack that does not unpack leaves the old icons in place, like a failed download.
            // A pack that does not unpack is treated like a failed download: the old icons stay.
            if (decompress(getWritePath() + kSmileyPack)) {
                // Recorded only after unpacking succeeds, so a failed pack is requested again when
                // the metadata is next loaded.
                store()->setIntegerForKey("smiley_pack_local_version", smileyPackVersion_);
                store()->flush();
            }
        }
        // Also reached after a failure, so that whoever waits for the pack can carry on with the
        // icons at hand.
        smileyPackReady_ = true;
    }
}

// Strips the folders and the last extension: "a/b/smileypack_webp.zip" gives "smileypack_webp".
// The slash is handled first, so a dot in a folder name does no harm.
std::string DailyQuizHelper::basename(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The archive must hold a folder named like itself. With a required file, that file must also
// parse as JSON in the unpacked folder; without one, the contents are merged into what is there.
bool DailyQuizHelper::decompress(const std::string& archivePath, const std::string& requiredFile) {
    archive_install::Request r;
    r.zipPath = archivePath;
    r.requiredFolder = basename(archivePath);
    if (!requiredFile.empty())
        r.check = [requiredFile](const std::string& folder) { return jsonFileParses(folder + "/" + requiredFile); };
    else
        r.mode = archive_install::Mode::Merge;  // the icon pack: older icons stay beside the new ones
    return archive_install::install(r);
}

void DailyQuizHelper::report(const std::string& archive, int percent) {
    if (observer_) {
        Observer copy = observer_;  // the observer may remove itself
        copy(archive, percent);
    }
}

// A percent of -1 means failure and 100 means the file has arrived but is not unpacked. An
// observer therefore sees 100 first, and then either kUnpacked or -1.
void DailyQuizHelper::handleDownloadProgress(const std::string& name, int percent) {
    const std::string archive = daily_rules::archiveFromKey(name);
    // Passes over downloads that are not day archives; the key built in downloadQuiz carries the
    // "daily-quiz/" part tested here.
    if (archive.empty() || name.find("daily-quiz/") == std::string::npos) return;
    if (percent == -1) {
        // Released before the report, so an observer that reacts by calling downloadQuiz again is
        // not turned away as a duplicate.
        downloading_.erase(archive);
        files()->removeFile(getWritePath() + archive + ".zip");
        report(archive, -1);
        return;
    }
    report(archive, percent);
    if (percent != 100) return;
    const bool ok = decompress(getWritePath() + archive + ".zip", "quiz.json");
    downloading_.erase(archive);
    if (!ok) {
        report(archive, -1);
        return;
    }
    report(archive, kUnpacked);
}

// There is room for one observer; a new one replaces the old whoever owned it.
void DailyQuizHelper::setProgressObserver(const void* owner, Observer observer) {
    observerOwner_ = owner;
    observer_ = std::move(observer);
}

void DailyQuizHelper::removeProgressObserver(const void* owner) {
    // An owner that has already been replaced must not remove its successor's observer, as when an
    // old screen closes after a new one has registered.
    if (owner != observerOwner_) return;
    observerOwner_ = nullptr;
    observer_ = nullptr;
}

// ---- month lists ------------------------------------------------------------------------

void DailyQuizHelper::loadQuizAvailDaysInMonth(int month, int year) {
    entries_.clear();
    if (month < 1 || month > 12) return;
    const bool prefilled = year > daily_rules::kFirstFilledYear ||
                           (year == daily_rules::kFirstFilledYear && month >= daily_rules::kFirstFilledMonth);
    // Fills every day of the month in order, so day d sits at index d - 1. The metadata step below
    // relies on that to replace entries in place.
    if (prefilled)
        for (int d = 1; d <= getMonthDays(month, year); ++d)
            entries_.push_back(DayEntry{d, daily_rules::weekdayName(getZeller(d, month, year)), "nil.webp"});
    if (metadataLoaded_) {
        const rapidjson::Value* years = jsonread::member(metadata_, "year");
        // From February 2019 on, a "Current Year" list, if present, serves whichever year is
        // asked: March 2021 reads its March. January 2019 and earlier use the list under their own
        // year.
        const bool current = (year > 2019 || (year == 2019 && month > 1)) && years && jsonread::member(*years, "Current Year");
        const std::string key = current ? std::string("Current Year") : std::to_string(year);
        const rapidjson::Value* y = years ? jsonread::member(*years, key.c_str()) : nullptr;
        const std::string monthKey = getMonthName(month, false);
        const rapidjson::Value* list = y ? jsonread::member(*y, monthKey.c_str()) : nullptr;
        if (list && list->IsArray()) {
            for (const auto& e : list->GetArray()) {
                // An entry is a day number, a label and an icon name. The size is tested before
                // indexing, and a malformed entry is skipped without losing the rest.
                if (!e.IsArray() || e.Size() < 3 || !e[0].IsInt() || !e[1].IsString() || !e[2].IsString()) continue;
                const int d = e[0].GetInt();
                if (d < 1 || d > 31) continue;
                // The shared list serves leap and common years alike, so 29 February is dropped
                // when the year has none.
                if (current && month == 2 && d == 29 && !daily_rules::isLeapYear(year)) continue;
                DayEntry entry{d, std::string(e[1].GetString(), e[1].GetStringLength()),
                               std::string(e[2].GetString(), e[2].GetStringLength())};
                if (prefilled) {
                    // Keeps the index inside the list: day 31 in April would point at index 30 of
                    // 30 entries.
                    if (d <= getMonthDays(month, year)) entries_[d - 1] = entry;
                } else {
                    entries_.push_back(entry);
                }
            }
        }
    }
    loadedMonth_ = month;
    loadedYear_ = year;
    // Remembers whether metadata was there, so a list built without it is rebuilt once it has
    // loaded.
    loadedWithMetadata_ = metadataLoaded_;
}

bool DailyQuizHelper::isQuizzesAvailableInMonth(int month, int year) {
    const std::tm now = getLocalTime();
    const int ty = now.tm_year + 1900, tm = now.tm_mon + 1;
    // Months after the quiz clock's month are refused before the cached list is touched.
    if (year > ty || (year == ty && month > tm)) return false;
    if (month != loadedMonth_ || year != loadedYear_ || loadedWithMetadata_ != metadataLoaded_)
        loadQuizAvailDaysInMonth(month, year);
    return !entries_.empty();
}

bool DailyQuizHelper::isQuizAvailableOnTime(int day, int month, int year) {
    const std::tm now = getLocalTime();
    const daily_rules::Date today{now.tm_mday, now.tm_mon + 1, now.tm_year + 1900};
    // Refuses a day only when today comes before it, so today's quiz is available along with past
    // ones.
    return !daily_rules::before(today, daily_rules::Date{day, month, year});
}

// May replace the cached month as a side effect, which changes what the getDayName and getIconUrl
// forms that take only a day will answer.
bool DailyQuizHelper::isQuizAvailableOnServer(int day, int month, int year) {
    if (month != loadedMonth_ || year != loadedYear_ || loadedWithMetadata_ != metadataLoaded_)
        loadQuizAvailDaysInMonth(month, year);
    return std::any_of(entries_.begin(), entries_.end(), [day](const DayEntry& e) { return e.day == day; });
}

bool DailyQuizHelper::isQuizAvailable(int day, int month, int year) {
    // The date is tested first, so asking about a future day does not reload the list.
    return isQuizAvailableOnTime(day, month, year) && isQuizAvailableOnServer(day, month, year);
}

std::string DailyQuizHelper::getDayName(int day) {
    for (const DayEntry& e : entries_)
        if (e.day == day) return e.label;
    return "";
}

std::string DailyQuizHelper::getDayName(int day, int month, int year) {
    if (month != loadedMonth_ || year != loadedYear_ || loadedWithMetadata_ != metadataLoaded_)
        loadQuizAvailDaysInMonth(month, year);
    return getDayName(day);
}

// Works on the month loaded last, so load the wanted month before calling. The webp icon is
// preferred, then the older png, then the default that also serves unknown days.
std::string DailyQuizHelper::getIconUrl(int day) {
    const DayEntry* found = nullptr;
    for (const DayEntry& e : entries_)
        if (e.day == day) found = &e;
    if (!found) return kDefaultIcon;
    const std::string base = daily_rules::iconBase(found->icon);
    // Icon names come from the metadata: a name that could leave its folder is not looked up.
    if (base.empty() || base.find('/') != std::string::npos || base.find("..") != std::string::npos ||
        base.find('\\') != std::string::npos)
        return kDefaultIcon;
    const std::string webp = getWritePath() + "smileypack_webp/" + base + ".webp";
    if (files()->isFileExist(webp)) return webp;
    const std::string png = getWritePath() + "smileypack/" + base + ".png";
    if (files()->isFileExist(png)) return png;
    return kDefaultIcon;
}

// ---- status -------------------------------------------------------------------------------

bool DailyQuizHelper::isToday(int day, int month, int year) {
    const std::tm now = getLocalTime();
    return now.tm_mday == day && now.tm_mon + 1 == month && now.tm_year + 1900 == year;
}

int DailyQuizHelper::getQuizStatus(int day, int month, int year) {
    const int stored = store()->getIntegerForKey(statusKey(day, month, year), 0);
    // The stored number, 0 when there is none, is not returned as it is: shownStatus also takes
    // into account whether the day is today.
    return daily_rules::shownStatus(stored, isToday(day, month, year));
}

void DailyQuizHelper::setQuizStatus(int day, int month, int year, DailyQuizStatus status) {
    const std::string key = statusKey(day, month, year);
    // A day unlocked for the first time must not pick up leftover progress. The old status has to
    // be read before the write below replaces it.
    if (status == UNLOCKED && store()->getIntegerForKey(key, 0) == 0) discardProgressSaved(day, month, year);
    store()->setIntegerForKey(key, status);
    store()->flush();
}

// Deletes the saved progress of level 0 of the day's category: two level keys, then three keys for
// each word index from 0 to 19, 60 in all. The formats must match the names under which the
// progress is saved.
void DailyQuizHelper::discardProgressSaved(int day, int month, int year) {
    const std::string cat = "dailyquiz" + daily_rules::dateId(day, month, year);
    char key[160];
    std::snprintf(key, sizeof key, "category_%s_level_%d_progress_saved", cat.c_str(), 0);
    store()->deleteValueForKey(key);
    std::snprintf(key, sizeof key, "category_%s_level_%d_progress_saved_data", cat.c_str(), 0);
    store()->deleteValueForKey(key);
    for (int w = 0; w < 20; ++w) {
        for (const char* fmt : {"keys_state_%s_%d_%d", "saved_keys_string_%s_%d_%d", "saved_keys_state_%s_%d_%d"}) {
            std::snprintf(key, sizeof key, fmt, cat.c_str(), 0, w);
            store()->deleteValueForKey(key);
        }
    }
    store()->flush();
}

// An id that yields no archive name changes nothing.
void DailyQuizHelper::setQuizCompleted(const std::string& id) {
    const std::string folder = daily_rules::archiveNameForId(id);
    if (folder.empty()) return;
    // The id must have the same digits as statusKey produces, or getQuizStatus will not find this
    // value.
    store()->setIntegerForKey("daily_quiz_status_" + id, COMPLETED);
    store()->setIntegerForKey("total_completed_daily_quizzes", getTotalDailyQuizzesCompleted() + 1);
    store()->flush();
    // The puzzle folder goes only after the completion is flushed, so an interruption between the
    // two cannot lose the result. Afterwards isQuizDownloaded is false for that day.
    const std::string dir = getWritePath() + folder;
    if (files()->isDirectoryExist(dir)) files()->removeDirectory(dir);
    trackEvents(COMPLETED, id);
}

int DailyQuizHelper::getTotalDailyQuizzesCompleted() {
    // A negative stored total is read as 0.
    return std::max(0, store()->getIntegerForKey("total_completed_daily_quizzes", 0));
}

void DailyQuizHelper::trackEvents(int status, const std::string& id) {
    const std::tm now = getLocalTime();
    // Today is taken from the quiz clock when the event is sent, so a quiz finished after midnight
    // counts as a past one. Statuses other than unlocked and completed send nothing.
    const bool today = id == daily_rules::dateId(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    if (status == UNLOCKED) {
        PCTrackEvent(today ? "Todays Daily Puzzle Played" : "Past Daily Puzzle Unlocked", "");
        PCTrackFirebaseEvent("daily_puzzle_unlocked", "");
    } else if (status == COMPLETED) {
        PCTrackEvent(today ? "Todays Daily Puzzle Finished" : "Past Daily Puzzle Finished", "");
        PCTrackFirebaseEvent("daily_puzzle_completed", "");
    }
}

// ---- day archives ---------------------------------------------------------------------------

bool DailyQuizHelper::isQuizDownloaded(int day, int month, int year) {
    // A folder without a readable puzzle (an interrupted install of an older build) does not count.
    return jsonFileParses(getWritePath() + daily_rules::archiveName(day, month, year) + "/quiz.json");
}

void DailyQuizHelper::downloadQuiz(int day, int month, int year) {
    const std::string name = daily_rules::archiveName(day, month, year);
    // The insert both tests and marks. The mark is released in handleDownloadProgress, on failure
    // or once unpacking has been tried.
    if (!downloading_.insert(name).second) return;  // one download per archive
    const std::string key = "daily-quiz/quizzes/" + name + ".zip";
    const std::string dest = getWritePath() + name + ".zip";
    PCDownloadFileFromAWS(key.c_str(), dest.c_str());
}

bool DailyQuizHelper::isTutorialsShown() { return store()->getBoolForKey("tutorials_shown_daily_quizzes", false); }

void DailyQuizHelper::setTutorialsShown() {
    store()->setBoolForKey("tutorials_shown_daily_quizzes", true);
    store()->flush();
}

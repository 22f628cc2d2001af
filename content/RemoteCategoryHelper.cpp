// RemoteCategoryHelper.cpp: the download catalogue's freshness and retries, the icon pack and
// category archives installed through a staging folder, and progress reports.
#include "content/RemoteCategoryHelper.h"

#include <filesystem>

#include "app/GameConfig.h"
#include "content/ArchiveInstall.h"
#include "content/JsonRead.h"
#include "content/LevelCache.h"
#include "content/PuzzleHelper.h"
#include "content/format/Scramble.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCalls.h"

namespace {
// Keeps the catalogue and icon pack up to date and installs category archives on demand. Control
// returns to loadMetaDataJSON after a catalogue download: the first call asks for the file,
// handleDownloadStatus stamps its time and calls again, and that second pass either fetches the
// icon pack or settles. Categories take a separate path, from downloadCategoryData through
// handleDownloadProgress to decompress, with the listener told of each step. Both paths share the
// write path, and downloading_ holds the ids still on their way.
constexpr const char* kCatalogue = "category-metadata.json";
constexpr const char* kIconPack = "iconpack_webp.zip";
constexpr const char* kPrefix = "main-puzzle/categories/";
constexpr const char* kRetryTimer = "categoryCatalogueRetry";

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
eng::FileUtils* files() { return eng::FileUtils::getInstance(); }

// Passes the bytes through scrambled to get readable text, then asks for a non-empty JSON array.
// Empty data, text that does not parse and an empty array all count as no level file.
bool levelFileParses(const std::string& path) {
    std::vector<uint8_t> data = files()->getDataFromFile(path);
    if (data.empty()) return false;
    std::string text = content::scrambled(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    rapidjson::Document d;
    return jsonread::parse(d, text) && d.IsArray() && d.Size() > 0;
}
}  // namespace

RemoteCategoryHelper* RemoteCategoryHelper::getInstance() {
    static RemoteCategoryHelper instance;
    return &instance;
}

void RemoteCategoryHelper::reset() {
    // The timer's callback holds this, so it is cancelled first; otherwise a pending retry could
    // start a download after the reset.
    if (eng::Director* d = eng::Director::getInstance()) d->getScheduler()->unschedule(kRetryTimer, this);
    writePath_.clear();
    metadataLoaded_ = iconsReady_ = false;
    iconPackVersion_ = retries_ = 0;
    downloading_.clear();
    listenerOwner_ = nullptr;
    listener_ = nullptr;
}

std::string RemoteCategoryHelper::getWritePath() {
    if (writePath_.empty()) writePath_ = files()->getWritablePath() + "main-puzzle/";
    return writePath_;
}

void RemoteCategoryHelper::setWritePath(const std::string& path) {
    writePath_ = path;
    // "levels" becomes "levels/", since callers append file names directly. An empty path stays
    // empty, and the next getWritePath then falls back to the default folder.
    if (!writePath_.empty() && writePath_.back() != '/') writePath_ += '/';
}

void RemoteCategoryHelper::requestCatalogue() {
    const std::string url = GameConfig::getInstance().contentServerUrl + "main-puzzle/" + kCatalogue;
    const std::string dest = getWritePath() + kCatalogue;
    PCDownloadFile(url.c_str(), dest.c_str(), kCatalogue);
}

// Also reached when downloads have failed, so iconsReady_ means the waiting is over, not that new
// icons arrived.
void RemoteCategoryHelper::settleIcons() {
    iconsReady_ = true;
    PuzzleHelper::getInstance()->loadRemoteCategoriesJSON();
    DailyQuizHelper::getInstance()->loadMetaDataJSON();
}

void RemoteCategoryHelper::loadMetaDataJSON() {
    const std::string dir = getWritePath();
    if (!files()->isDirectoryExist(dir)) files()->createDirectory(dir);
    // An install cut short by a kill leaves only its staging folder; it never counts.
    archive_install::clearStale(dir);
    const std::string path = dir + kCatalogue;
    if (!files()->isFileExist(path)) {
        requestCatalogue();
        return;
    }
    rapidjson::Document d;
    const bool parses = jsonread::parse(d, files()->getStringFromFile(path)) && d.IsObject();
    // A catalogue that does not parse yields version 0, which could equal an unset local version;
    // the parses flag keeps that from passing as a match.
    const int remoteVersion = parses ? jsonread::integer(d, "icon-pack-version", 0) : 0;
    const int localVersion = store()->getIntegerForKey("icon_pack_local_version", 0);
    // Done before the age check, so a stale catalogue whose icons match is still used while a
    // newer one is requested.
    if (parses && localVersion == remoteVersion) PuzzleHelper::getInstance()->loadRemoteCategoriesJSON();
    const double age = eng::Clock::getInstance().wallTime() -
                       store()->getDoubleForKey("category_metadata_last_updated_time_new", 0);
    // A negative age (the clock was set back) counts as stale.
    if (age >= 0 && age < kFreshSeconds) {
        if (!parses) {
            // With the file gone, the next call takes the missing-file branch; left in place, it
            // would be kept until its time stamp aged. Requesting again right here could loop,
            // because a finished download leads back into this method.
            files()->removeFile(path);
            return;
        }
        metadataLoaded_ = true;
        iconPackVersion_ = remoteVersion;
        // Local 3 against remote 4 downloads the pack; local 4 or 5 against remote 4 settles at
        // once.
        if (localVersion < remoteVersion) {
            const std::string url = GameConfig::getInstance().contentServerUrl + "main-puzzle/" + kIconPack;
            const std::string dest = dir + kIconPack;
            PCDownloadFile(url.c_str(), dest.c_str(), kIconPack);
        } else {
            settleIcons();
        }
        return;
    }
    requestCatalogue();
}

void RemoteCategoryHelper::handleDownloadStatus(const std::string& name, bool ok) {
    if (name == kCatalogue) {
        if (ok) {
            if (metadataLoaded_) return;
            // The stamp must be stored before loadMetaDataJSON reads it, or the new file would
            // look stale and be requested again. Cutting off the fraction keeps it from lying in
            // the future: 1000.9 is stored as 1000, giving an age of 0.9, not a negative one.
            store()->setDoubleForKey("category_metadata_last_updated_time_new",
                                     static_cast<double>(static_cast<long long>(eng::Clock::getInstance().wallTime())));
            store()->flush();
            loadMetaDataJSON();
        } else if (retries_ <= 1) {
            // Each retry waits (5 s, then 30 s): a failing server is never asked again at once.
            const float delay = retries_ == 0 ? 5.0f : 30.0f;
            // The first failure makes this 1, the second 2, and a third gives up. A success does
            // not clear the count; reset does.
            ++retries_;
            eng::Director::getInstance()->getScheduler()->schedule([this](float) { requestCatalogue(); }, this, 0, 0,
                                                                   delay, false, kRetryTimer);
        } else {
            // Out of retries: play on with the copy on disk, if any, and the daily quiz.
            settleIcons();
        }
        return;
    }
    if (name == kIconPack) {
        if (iconsReady_) return;
        if (ok) {
            archive_install::Request r;
            r.zipPath = getWritePath() + kIconPack;
            r.requiredFolder = "iconpack_webp";
            r.mode = archive_install::Mode::Merge;
            // A pack that does not unpack counts as a failed download: the old icons stay.
            if (archive_install::install(r)) {
                // Written only after a successful install, so a failed pack leaves the old number
                // and a later load can ask for it again.
                store()->setIntegerForKey("icon_pack_local_version", iconPackVersion_);
                store()->flush();
            }
        }
        settleIcons();
    }
}

std::string RemoteCategoryHelper::categoryOfProgressName(const std::string& name) {
    const std::string prefix = kPrefix;
    // The strict comparison guarantees at least one id character and keeps the subtractions below
    // from wrapping. In "main-puzzle/categories/animals.zip", 34 characters less the 23 of the
    // prefix and 4 of ".zip" leave the 7 of "animals".
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return "";
    if (name.compare(name.size() - 4, 4, ".zip") != 0) return "";
    const std::string id = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    return PuzzleHelper::isCategoryIdValid(id) ? id : "";
}

void RemoteCategoryHelper::report(const std::string& id, int value) {
    if (listener_) {
        Listener copy = listener_;  // the listener may remove itself
        copy(id, value);
    }
}

void RemoteCategoryHelper::handleDownloadProgress(const std::string& name, int percent) {
    const std::string id = categoryOfProgressName(name);
    if (id.empty()) return;
    if (percent == -1) {
        // The id is released before the report, so a listener that asks for the same category
        // again from its callback is not refused as a duplicate.
        downloading_.erase(id);
        files()->removeFile(getWritePath() + id + ".zip");
        report(id, -1);
        return;
    }
    report(id, percent);
    // A full download is reported as 100 first; the install then runs within this call and ends
    // with a second report, kInstalled or -1.
    if (percent != 100) return;
    const bool ok = decompress(getWritePath() + id + ".zip", id);
    downloading_.erase(id);
    report(id, ok ? kInstalled : -1);
}

bool RemoteCategoryHelper::decompress(const std::string& zipPath, const std::string& id) {
    archive_install::Request r;
    r.zipPath = zipPath;
    r.requiredFolder = id;
    // For "animals" the unpacked folder must hold a readable en_animals.json, the same test
    // isCategoryDownloaded applies later.
    r.check = [id](const std::string& folder) { return levelFileParses(folder + "/en_" + id + ".json"); };
    const bool ok = archive_install::install(r);
    // A reinstalled category is new levels under the old name: none of the parsed old file.
    content::LevelCache::shared().invalidate(getWritePath() + id + "/");
    return ok;
}

std::string RemoteCategoryHelper::basename(const std::string& path) {
    // "a/b/c.zip" gives "a/b", and "a/b/" also gives "a/b".
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(0, at);
}

bool RemoteCategoryHelper::isCategoryDownloaded(const std::string& id) {
    if (!PuzzleHelper::isCategoryIdValid(id)) return false;
    // Reads the file anew on each call, so the answer follows the disk rather than a stored flag.
    return levelFileParses(getWritePath() + id + "/en_" + id + ".json");
}

void RemoteCategoryHelper::downloadCategoryData(const std::string& id) {
    if (!PuzzleHelper::isCategoryIdValid(id) || isCategoryDownloaded(id)) return;
    // Two requests for one destination are one download.
    if (!downloading_.insert(id).second) return;
    // Has the form categoryOfProgressName takes apart, which is how progress finds its way back to
    // this id.
    const std::string key = std::string(kPrefix) + id + ".zip";
    const std::string dest = getWritePath() + id + ".zip";
    PCDownloadFileFromAWS(key.c_str(), dest.c_str());
}

void RemoteCategoryHelper::removeCategoryData(const std::string& id) {
    if (!PuzzleHelper::isCategoryIdValid(id)) return;
    std::error_code ec;
    // The error_code overload reports failures through ec instead of throwing, and a folder that
    // does not exist is no error.
    std::filesystem::remove_all(getWritePath() + id, ec);
}

void RemoteCategoryHelper::setProgressListener(const void* owner, Listener listener) {
    listenerOwner_ = owner;
    listener_ = std::move(listener);
}

void RemoteCategoryHelper::removeProgressListener(const void* owner) {
    // There is one listener slot. If dialog A registers and then B, a late removal by A leaves B's
    // listener in place.
    if (owner != listenerOwner_) return;
    listenerOwner_ = nullptr;
    listener_ = nullptr;
}

// Achievements.cpp: the catalogue, the pending announcements, the checks and the progress counts.
#include "rewards/Achievements.h"

#include <algorithm>
#include <cstdio>

#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Clock.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Plist.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCalls.h"

namespace rules = achievement_rules;

namespace {
// Tracks which achievements are locked, waiting for their announcement or unlocked, and carries
// each from a met condition to a paid reward. A check gathers a count and passes the ids it meets
// to setUnlocked, which merely queues them in pending_; showPendingUnlock posts an event, and
// commitUnlocked later marks one id unlocked and pays for it. The lasting state is in the settings
// store and, for two social ids, in MpbGame; locked_ and unlocked_ are copies rebuilt by
// splitByState. The catalogue must be loaded before the pending list, which is resolved against
// ids_.
Achievements* g_instance = nullptr;

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

// Not used for "tweet" and "share_fb", whose state MpbGame holds.
std::string unlockedKey(const std::string& id) { return "in_game_achievement_" + id; }

// One name for each row of levelThresholds, matched by index, so both must keep the same order and
// length.
const char* const kLevelEvents[] = {"Solved 10 Levels",  "Solved 20 Levels",  "Solved 50 Levels",
                                    "Solved 100 Levels", "Solved 150 Levels", "Solved 200 Levels"};
}  // namespace

Achievements* Achievements::getInstance() {
    if (!g_instance) {
        // The pointer is set before init runs, so a call coming back here during init gets this
        // object and does not build a second one. When init fails the object stays in use with
        // empty lists.
        g_instance = new Achievements();
        g_instance->init();
    }
    return g_instance;
}

// The next getInstance builds a new object from the catalogue and the stored settings; progress
// counts start from 0 again.
void Achievements::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool Achievements::init() {
    if (!loadAchievementsPlist()) return false;
    restoreShowPendingAchievementIds();
    return true;
}

bool Achievements::loadAchievementsPlist() {
    // Cleared before the file is looked for, so a missing catalogue leaves an empty book, for
    // which setUnlocked refuses every id.
    entries_.clear();
    ids_.clear();
    progress_.clear();
    auto* fu = eng::FileUtils::getInstance();
    if (!fu->isFileExist(kCatalogueFile)) return false;
    std::vector<std::string> skipped;
    std::vector<rules::Entry> sorted = rules::readCatalogue(eng::Plist::readFile(kCatalogueFile), &skipped);
    for (const std::string& id : skipped) std::fprintf(stderr, "achievements: entry %s lacks a key, skipped\n", id.c_str());
    for (rules::Entry& e : sorted) {
        // ids_ keeps the catalogue's order for lists and for decodePending. The id is copied here
        // before the next line moves the entry away.
        ids_.push_back(e.id);
        entries_[e.id] = std::move(e);
    }
    splitByState();
    // Unlocked ids get no entry, and getProgress gives 0 for them until a check or refreshProgress
    // stores a count.
    for (const std::string& id : locked_) progress_[id] = 0;
    return true;
}

// Both lists come out in catalogue order. They do not follow the stored state by themselves, so
// this must run again after a change.
void Achievements::splitByState() {
    locked_.clear();
    unlocked_.clear();
    for (const std::string& id : ids_) (isUnlocked(id) ? unlocked_ : locked_).push_back(id);
}

bool Achievements::isUnlocked(const std::string& id) const {
    if (id == "tweet") return MpbGame::getInstance()->isTweeted();
    if (id == "share_fb") return MpbGame::getInstance()->isFBShared();
    return store()->getBoolForKey(unlockedKey(id), false);
}

// ---- pending announcements ----

void Achievements::saveShowPendingAchievementIds() { store()->setStringForKey(kPendingKey, rules::encodePending(pending_)); }

// Leaves out ids that were unlocked in the meantime. The stored text is not rewritten here; the
// next save does that.
void Achievements::restoreShowPendingAchievementIds() {
    pending_.clear();
    for (const std::string& id : rules::decodePending(store()->getStringForKey(kPendingKey, ""), ids_))
        if (!isUnlocked(id)) pending_.push_back(id);
}

// Queues the id without unlocking it: isUnlocked stays false until commitUnlocked. The result is
// true just for the call that queued it, which lets a caller report the event once.
bool Achievements::setUnlocked(const std::string& id, bool show) {
    if (!hasAchievement(id) || isUnlocked(id)) return false;
    // Once pending it is announced (and paid) once, however often the condition is met again.
    if (std::find(pending_.begin(), pending_.end(), id) != pending_.end()) return false;
    pending_.push_back(id);
    saveShowPendingAchievementIds();
    // Written out at once, so an achievement earned but not yet announced survives the end of the
    // app.
    store()->flush();
    if (show) showPendingUnlock();
    return true;
}

// The event carries no id, and the list is left as it is; an id leaves it in commitUnlocked.
void Achievements::showPendingUnlock() {
    if (!pending_.empty()) GameEvents::post(SHOW_UNLOCKED_ACHIEVEMENT);
}

// The oldest pending id comes first, as setUnlocked appends at the end.
std::string Achievements::getShowPendingAchievementId() const { return pending_.empty() ? "" : pending_.front(); }

// Returns the coins paid, where 0 is a valid reward, or -1 when the id is unknown or already
// unlocked. A locked id is paid even if it was not pending, so callers must check that first, as
// AchievementPopup::show does.
int Achievements::commitUnlocked(const std::string& id) {
    const bool wasPending = std::find(pending_.begin(), pending_.end(), id) != pending_.end();
    pending_.erase(std::remove(pending_.begin(), pending_.end(), id), pending_.end());
    if (!hasAchievement(id) || isUnlocked(id)) {
        // The list is written only if the id was in it; otherwise nothing changed.
        if (wasPending) {
            saveShowPendingAchievementIds();
            store()->flush();
        }
        return -1;
    }
    // The unlocked state, the pending list and the coins go into one flush, so a crash can
    // neither pay twice nor unlock without paying.
    MpbGame* game = MpbGame::getInstance();
    const int reward = std::max(0, entries_.at(id).reward);
    saveShowPendingAchievementIds();
    // Stores the new total, not the difference: a balance of 50 and a reward of 20 write 70.
    store()->setIntegerForKey("coins", game->getCoins() + reward);
    if (id == "tweet") {
        game->setTweetSuccess();
    } else if (id == "share_fb") {
        game->setFBShareSuccess();
    } else {
        store()->setBoolForKey(unlockedKey(id), true);
        store()->flush();
    }
    // Keeps the lists, and the percentage counted from them, in step with the new state.
    splitByState();
    return reward;
}

// ---- catalogue fields ----

std::string Achievements::getStringValue(const std::string& id, const std::string& key, bool wrap) const {
    // An unknown id or key gives an empty string.
    auto it = entries_.find(id);
    if (it == entries_.end()) return "";
    if (key == "name") return it->second.name;
    if (key == "description") return wrap ? rules::wordWrap(it->second.description, 29) : it->second.description;
    return "";
}

// An unknown id or key gives 0, which looks the same as a stored 0.
int Achievements::getIntValue(const std::string& id, const std::string& key) const {
    auto it = entries_.find(id);
    if (it == entries_.end()) return 0;
    if (key == "order") return it->second.order;
    if (key == "reward") return it->second.reward;
    if (key == "progress-base") return it->second.progressBase;
    return 0;
}

int Achievements::getProgress(const std::string& id) const {
    auto it = progress_.find(id);
    return it == progress_.end() ? 0 : it->second;
}

void Achievements::setProgress(const std::string& id, int value) { progress_[id] = value; }

int Achievements::getCompletionPercent() const { return rules::completionPercent(int(unlocked_.size()), int(ids_.size())); }

// ---- counts ----

int Achievements::countSolvedLevels() const {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    std::vector<int> levels;
    // Downloaded categories are part of getCategories() once merged into the catalogue.
    for (const std::string& id : ph->getCategories()) levels.push_back(ph->getLevel(id));
    return rules::solvedLevelCount(levels, DailyQuizHelper::getInstance()->getTotalDailyQuizzesCompleted());
}

int Achievements::countUnlockedCategories() const {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    std::vector<rules::CategoryState> states;
    for (const std::string& id : ph->getCategoriesLocked())
        states.push_back({id, ph->isCategoryLocked(id), ph->canUnlockLevelWithAd(id), ph->getUnlockedLevelByAd(id)});
    return rules::unlockedCategoryCount(states, ph->isTutorialCategoryUnlocked());
}

// Every row gets the full count, whether passed or not: 5 on the category table queues the ids for
// 1 and 5 and stores 5 for all three. Ids are queued without an announcement, so several can be
// met at once; showPendingUnlock starts announcing them. With `unlock` false only the counts are
// stored.
void Achievements::applyTable(const std::vector<rules::Threshold>& table, int value, bool unlock) {
    if (unlock)
        for (const std::string& id : rules::met(table, value)) setUnlocked(id, false);
    for (const rules::Threshold& t : table) setProgress(t.id, value);
}

// Brings the lists and counts up to date for display without queuing anything, even if a count now
// passes a threshold.
void Achievements::refreshProgress() {
    // A restored save or a platform report may have changed unlocked states since the load.
    splitByState();
    applyTable(rules::levelThresholds(), countSolvedLevels(), false);
    applyTable(rules::categoryThresholds(), countUnlockedCategories(), false);
    applyTable(rules::dayThresholds(), store()->getIntegerForKey("app_opened_consecutive_days", 0), false);
    applyTable(rules::dailyThresholds(), DailyQuizHelper::getInstance()->getTotalDailyQuizzesCompleted(), false);
    applyTable(rules::spentThresholds(), MpbGame::getInstance()->getSpentCoins(), false);
    applyTable(rules::noHintThresholds(), getTotalSolvedLevelsWithoutHints(), false);
}

// ---- the checks ----

void Achievements::checkAchievementsAboutLevelComplete() {
    const int l = countSolvedLevels();
    const auto& table = rules::levelThresholds();
    for (size_t i = 0; i < table.size(); ++i) {
        // Sent only when setUnlocked has just queued the id, so later solved levels do not repeat
        // it. The index picks both the row and its event name.
        if (l > table[i].above && setUnlocked(table[i].id, false)) PCTrackEvent(kLevelEvents[i], "");
        setProgress(table[i].id, l);
    }
}

void Achievements::checkAchievementsAboutCategoryUnlock() {
    // Until then neither the unlocks nor the progress counts of this table are touched.
    if (!PuzzleHelper::getInstance()->isTutorialHintShown()) return;
    applyTable(rules::categoryThresholds(), countUnlockedCategories(), true);
}

void Achievements::checkAchievementsAboutPlayConsecutiveDays() {
    eng::SettingsStore* s = store();
    const int64_t now = int64_t(eng::Clock::getInstance().wallTime());
    const rules::Streak st = rules::nextStreak(s->getIntegerForKey("last_app_opened_time", 0),
                                               s->getIntegerForKey("app_opened_consecutive_days", 0), now);
    // Both values change together; writing one alone would make the next start measure a wrong gap
    // or count.
    if (st.changed) {
        s->setIntegerForKey("last_app_opened_time", int(st.last));
        s->setIntegerForKey("app_opened_consecutive_days", st.days);
    }
    if (st.resetVideos) MpbGame::getInstance()->resetVideoAdsWatchedToday();
    s->flush();
    // Runs even when the streak did not change, with the stored count. Repeating it within a day
    // does no harm, as setUnlocked refuses ids already pending or unlocked.
    applyTable(rules::dayThresholds(), st.days, true);
}

void Achievements::checkAchievementsAboutDailyQuizzes() {
    applyTable(rules::dailyThresholds(), DailyQuizHelper::getInstance()->getTotalDailyQuizzesCompleted(), true);
    // A daily crossword is a solved level as well.
    checkAchievementsAboutLevelComplete();
}

void Achievements::checkAchievementsAboutSpentCoins() {
    applyTable(rules::spentThresholds(), MpbGame::getInstance()->getSpentCoins(), true);
}

namespace {
// Shared by the writing and the reading side, so both form the same key, such as
// level_start_time_animals_3. A longer key is cut to 255 characters.
std::string startKey(const std::string& category, int level) {
    char key[256];
    std::snprintf(key, sizeof key, "level_start_time_%s_%d", category.c_str(), level);
    return key;
}
}  // namespace

// Later openings keep the first time, so the solve time includes any breaks the player took.
void Achievements::setLevelstartTime(const std::string& category, int level) {
    const std::string key = startKey(category, level);
    eng::SettingsStore* s = store();
    // 0 is "never opened": only the first opening counts.
    if (s->getIntegerForKey(key, 0) != 0) return;
    s->setIntegerForKey(key, int(eng::Clock::getInstance().wallTime()));
    s->flush();
}

// A level opened at 1000 and finished at 1170 took 170 seconds and queues the 8, 4 and 3 minute
// ids. A start of 0 queues nothing.
void Achievements::checkAchievementsAboutLevelSolveTime(const std::string& category, int level) {
    const int64_t start = store()->getIntegerForKey(startKey(category, level), 0);
    const int64_t now = int64_t(eng::Clock::getInstance().wallTime());
    for (const std::string& id : rules::solveTimeUnlocks(start, now)) setUnlocked(id, false);
}

void Achievements::checkAchievementsAboutSolveLevelsWithoutHints() {
    applyTable(rules::noHintThresholds(), getTotalSolvedLevelsWithoutHints(), true);
}

int Achievements::getTotalSolvedLevelsWithoutHints() const {
    return store()->getIntegerForKey("total_solved_levels_without_hints", 0);
}

// The new count is stored before the check, which reads it back from the store.
void Achievements::incrTotalSolvedLevelsWithoutHints() {
    store()->setIntegerForKey("total_solved_levels_without_hints", getTotalSolvedLevelsWithoutHints() + 1);
    store()->flush();
    checkAchievementsAboutSolveLevelsWithoutHints();
}

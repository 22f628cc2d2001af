// Achievements.h: the achievement book: the catalogue, the checks other screens ask for, and
// which achievements are unlocked and which wait for their popup.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "rewards/AchievementRules.h"

class Achievements {
public:
    static constexpr const char* kCatalogueFile = "puzzles/achievements.plist";
    static constexpr const char* kPendingKey = "pending_unlocked_achievement_ids";

    static Achievements* getInstance();
    // Tests only: forgets the singleton (the next getInstance reads the catalogue and store again).
    static void destroyInstance();
    bool init();

    // The catalogue, sorted by "order"; then split by the unlocked state, in the same order.
    virtual std::vector<std::string> getAchievementIds() const { return ids_; }
    virtual std::vector<std::string> getLockedAchievementIds() const { return locked_; }
    virtual std::vector<std::string> getUnlockedAchievementIds() const { return unlocked_; }
    virtual ~Achievements() = default;

    bool isUnlocked(const std::string& id) const;
    // Makes a locked catalogue id pending (waiting for its popup); false when it is unlocked,
    // already pending or unknown. show: announce it at once on the running screen.
    bool setUnlocked(const std::string& id, bool show);
    // Asks the running screen to show the first pending id, if any.
    void showPendingUnlock();
    // The first pending id; "" while nothing is pending.
    std::string getShowPendingAchievementId() const;
    const std::vector<std::string>& getPendingIds() const { return pending_; }
    // Announces an id: unlocks it, drops it from the pending ids and pays its reward, all in one
    // flush of the store. Returns the coins paid; -1 when the id was already unlocked or unknown
    // (then it is only dropped from the pending ids).
    int commitUnlocked(const std::string& id);

    std::string getStringValue(const std::string& id, const std::string& key, bool wrap) const;
    int getIntValue(const std::string& id, const std::string& key) const;
    bool hasAchievement(const std::string& id) const { return entries_.count(id) != 0; }
    int getProgress(const std::string& id) const;
    void setProgress(const std::string& id, int value);
    bool isSocialAchievement(const std::string& id) const { return achievement_rules::isSocial(id); }
    // Unlocked count * 100 div total (0 with an empty catalogue).
    int getCompletionPercent() const;

    // The checks.
    void checkAchievementsAboutLevelComplete();
    void checkAchievementsAboutCategoryUnlock();
    void checkAchievementsAboutPlayConsecutiveDays();
    void checkAchievementsAboutDailyQuizzes();
    void checkAchievementsAboutSpentCoins();
    // Stores when a level was first opened ("level_start_time_<category>_<level>"); later
    // openings keep the first time so the solve time counts from there.
    void setLevelstartTime(const std::string& category, int level);
    void checkAchievementsAboutLevelSolveTime(const std::string& category, int level);
    void checkAchievementsAboutSolveLevelsWithoutHints();
    int getTotalSolvedLevelsWithoutHints() const;
    void incrTotalSolvedLevelsWithoutHints();

    // Recomputes every counted progress from the stored state without unlocking anything, so a
    // screen shows true numbers even before any check ran in this process.
    void refreshProgress();

    // The counted values the checks compare.
    int countSolvedLevels() const;
    int countUnlockedCategories() const;

protected:
    Achievements() = default;
    bool loadAchievementsPlist();
    void restoreShowPendingAchievementIds();
    void saveShowPendingAchievementIds();
    void splitByState();
    void applyTable(const std::vector<achievement_rules::Threshold>& table, int value, bool unlock);

    std::map<std::string, achievement_rules::Entry> entries_;
    std::vector<std::string> ids_;
    std::vector<std::string> locked_;
    std::vector<std::string> unlocked_;
    std::vector<std::string> pending_;
    std::map<std::string, int> progress_;
};

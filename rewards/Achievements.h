// Achievements.h: the achievement book (first cut: the calls game state makes; only the level
// start time is stored, the checks have no effect).
#pragma once
#include <string>

class Achievements {
public:
    static Achievements* getInstance();
    bool init() { return true; }
    // Checks the spent-coins achievements against "spent-coins".
    void checkAchievementsAboutSpentCoins();
    // Marks an achievement unlocked; fromPlatform is true when the platform side reported it.
    void setUnlocked(const std::string& id, bool fromPlatform);

    // Calls of the grid's level completion; neutral until the book is filled in.
    void checkAchievementsAboutLevelComplete();
    void checkAchievementsAboutDailyQuizzes();
    void checkAchievementsAboutLevelSolveTime(const std::string& category, int level);
    void incrTotalSolvedLevelsWithoutHints();
    // Progress counter of an achievement (0 for now).
    int getProgress(const std::string& id);

    // The splash's checks from the second session on; no effect until the book is filled in.
    void checkAchievementsAboutPlayConsecutiveDays();
    void checkAchievementsAboutCategoryUnlock();
    void checkAchievementsAboutSolveLevelsWithoutHints();
    // Shows the popup of an unlock waiting to be shown; nothing is pending yet.
    void showPendingUnlock();
    // Id of the unlock waiting for its popup; "" while nothing is pending.
    std::string getShowPendingAchievementId();
    // Stores when a level was first opened ("level_start_time_<category>_<level>"); later
    // openings keep the first time so the solve time counts from there.
    void setLevelstartTime(const std::string& category, int level);

private:
    Achievements() = default;
};

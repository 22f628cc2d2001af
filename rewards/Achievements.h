// Achievements.h: the achievement book (first cut: only the calls game state makes, no effect).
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

private:
    Achievements() = default;
};

// Achievements.cpp: neutral until the achievement book is filled in.
#include "rewards/Achievements.h"

Achievements* Achievements::getInstance() {
    static Achievements instance;
    return &instance;
}

void Achievements::checkAchievementsAboutSpentCoins() {}

void Achievements::setUnlocked(const std::string&, bool) {}

void Achievements::checkAchievementsAboutLevelComplete() {}

void Achievements::checkAchievementsAboutDailyQuizzes() {}

void Achievements::checkAchievementsAboutLevelSolveTime(const std::string&, int) {}

void Achievements::incrTotalSolvedLevelsWithoutHints() {}

int Achievements::getProgress(const std::string&) { return 0; }

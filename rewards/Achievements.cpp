// Achievements.cpp: the level start time; the rest is neutral until the book is filled in.
#include "rewards/Achievements.h"

#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/services/SettingsStore.h"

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

void Achievements::checkAchievementsAboutPlayConsecutiveDays() {}

void Achievements::checkAchievementsAboutCategoryUnlock() {}

void Achievements::checkAchievementsAboutSolveLevelsWithoutHints() {}

void Achievements::showPendingUnlock() {}

std::string Achievements::getShowPendingAchievementId() { return ""; }

void Achievements::setLevelstartTime(const std::string& category, int level) {
    char key[256];
    std::snprintf(key, sizeof key, "level_start_time_%s_%d", category.c_str(), level);
    auto* s = eng::SettingsStore::getInstance();
    // 0 is "never opened": only the first opening counts.
    if (s->getIntegerForKey(key, 0) != 0) return;
    s->setIntegerForKey(key, int(eng::Clock::getInstance().wallTime()));
    s->flush();
}

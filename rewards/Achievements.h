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

private:
    Achievements() = default;
};

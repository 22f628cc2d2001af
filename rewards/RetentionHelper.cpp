// RetentionHelper.cpp: the day number from the stored first-open time and the wall clock, and the
// day records in the settings store.
#include "rewards/RetentionHelper.h"

#include <string>

#include "app/GameEvents.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Clock.h"
#include "engine/services/SettingsStore.h"

namespace {
// Keeps the day count and each day's winnings in the settings store and leaves the rules to
// RewardRules. getDay() joins the saved first-open time, the clock and the highest day seen; the
// day number it gives then forms the key under which that day's coins are read and written.
constexpr const char* kFirstOpen = "first_app_open_time";
constexpr const char* kHighestDay = "highest_day_seen";
std::string dayKey(int day) { return "day_" + std::to_string(day) + "_reward"; }
}  // namespace

RetentionHelper* RetentionHelper::getInstance() {
    static RetentionHelper instance;
    return &instance;
}

void RetentionHelper::saveFirstAppOpenTime() {
    auto* s = eng::SettingsStore::getInstance();
    // A stored 0 counts as "not saved yet"; any other value is kept, since moving it would
    // renumber the days.
    if (s->getDoubleForKey(kFirstOpen, 0) != 0) return;
    s->setDoubleForKey(kFirstOpen, eng::Clock::getInstance().wallTime());
    s->flush();
}

int RetentionHelper::getDay() {
    auto* s = eng::SettingsStore::getInstance();
    const int highest = s->getIntegerForKey(kHighestDay, 0);
    const int day = RewardRules::dayNumber(s->getDoubleForKey(kFirstOpen, 0), eng::Clock::getInstance().wallTime(), highest);
    // Before the first open is saved the day is not recorded. Afterwards the store is written only
    // when the day rises, so repeated calls cost no flush.
    if (day > highest && s->getDoubleForKey(kFirstOpen, 0) != 0) {
        s->setIntegerForKey(kHighestDay, day);
        s->flush();
    }
    return day;
}

int RetentionHelper::getRewardGot(int day) { return eng::SettingsStore::getInstance()->getIntegerForKey(dayKey(day), 0); }

// Replaces the day's amount; a caller that pays twice in a day must add the old amount itself. The
// post comes last so that listeners read the new value.
void RetentionHelper::setRewardGot(int day, int coins) {
    auto* s = eng::SettingsStore::getInstance();
    s->setIntegerForKey(dayKey(day), coins);
    s->flush();
    GameEvents::post(TODAY_REWARD_NOTIFICATION);
}

bool RetentionHelper::isTodaysRewardAvail() {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    return RewardRules::todaysRewardAvailable(getRewardGot(getDay()), ph->isTutorialHintShown(),
                                              ph->getTotalQuestionComplete());
}

std::vector<SMReward> RetentionHelper::getRewardMatrix(int day) {
    std::vector<SMReward> t = RewardRules::dayRewardTable(day);
    RewardRules::shuffle(t, RewardRules::sharedStream());
    return t;
}

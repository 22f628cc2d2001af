// RetentionHelper.cpp: the day number from the stored first-open time and the wall clock.
#include "rewards/RetentionHelper.h"

#include "engine/core/Clock.h"
#include "engine/services/SettingsStore.h"

RetentionHelper* RetentionHelper::getInstance() {
    static RetentionHelper instance;
    return &instance;
}

void RetentionHelper::saveFirstAppOpenTime() {
    auto* s = eng::SettingsStore::getInstance();
    if (s->getDoubleForKey("first_app_open_time", 0) != 0) return;
    s->setDoubleForKey("first_app_open_time", eng::Clock::getInstance().wallTime());
    s->flush();
}

int RetentionHelper::getDay() {
    double first = eng::SettingsStore::getInstance()->getDoubleForKey("first_app_open_time", 0);
    if (first == 0) return 1;
    double elapsed = eng::Clock::getInstance().wallTime() - first;
    return static_cast<int>(elapsed / 86400.0) + 1;
}

bool RetentionHelper::isTodaysRewardAvail() { return false; }

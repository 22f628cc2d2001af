// RetentionHelper.h: day counting since the first launch, what each day's reward paid, whether
// today's reward waits, and the day's prize table.
#pragma once
#include <vector>

#include "rewards/RewardRules.h"

class RetentionHelper {
public:
    static RetentionHelper* getInstance();
    bool init() { return true; }
    // Writes "first_app_open_time" once.
    void saveFirstAppOpenTime();
    // 1 on the first day, then one more for every 24 hours since the first open; never lower
    // than a day already seen (stored in "highest_day_seen"), so turning the clock back gives
    // no day twice.
    int getDay();
    // Coins won on a day number ("day_%d_reward"), 0 when nothing was taken.
    int getRewardGot(int day);
    // Records a day's coins, flushes and posts TODAY_REWARD_NOTIFICATION.
    void setRewardGot(int day, int coins);
    bool isTodaysRewardAvail();
    // The day's four prizes in a shuffled order (the shared seeded stream).
    std::vector<SMReward> getRewardMatrix(int day);

private:
    RetentionHelper() = default;
};

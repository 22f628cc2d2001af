// RetentionHelper.h: day counting since the first launch (first cut: what game state asks).
#pragma once

class RetentionHelper {
public:
    static RetentionHelper* getInstance();
    bool init() { return true; }
    // Writes "first_app_open_time" once.
    void saveFirstAppOpenTime();
    // 1 on the first day, then one more for every 24 hours since the first open.
    int getDay();
    // Whether today's reward waits to be collected; false until the daily reward is filled in.
    bool isTodaysRewardAvail();

private:
    RetentionHelper() = default;
};

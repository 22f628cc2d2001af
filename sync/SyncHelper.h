// SyncHelper.h: the cloud save (first cut: the calls game state makes, with no effect).
#pragma once
#include <string>

class SyncHelper {
public:
    static SyncHelper* getInstance();
    // Starts the cloud save for a signed-in player.
    void init(const std::string& uid, const std::string& accessToken);
    // Reports a coin change by play; true when a report was sent.
    bool updateCoins(int delta);

private:
    SyncHelper() = default;
};

// PlatformCallbacks.h: where a platform side delivers its answers. The side knows nothing of
// the game; the game installs the receiver (the bridge's handle* callbacks) at start.
#pragma once
#include <string>

class PlatformCallbacks {
public:
    virtual ~PlatformCallbacks() = default;

    virtual void fbConnectSuccess() {}
    virtual void fbAuthParams(const std::string&) {}
    virtual void giveMoreCoins(const std::string&) {}
    virtual void videoAvailabilityChanged(bool) {}
    virtual void bannerAdLoaded(int, int) {}
    virtual void confirmAction(int) {}
    virtual void downloadProgress(const std::string&, int) {}
    virtual void achievementUnlocked(const std::string&) {}
    virtual void promptConsent() {}
    virtual void collectUserData(const std::string&, const std::string&, const std::string&) {}
    virtual void remoteConfig(const std::string&) {}
    virtual void deeplink(const std::string&) {}
};

// The installed receiver; until one is installed answers go nowhere (and are logged), so a
// side can be used alone. Main thread only, like the answers themselves.
PlatformCallbacks& platformCallbacks();
// Installs a receiver (not owned; null restores the empty one).
void setPlatformCallbacks(PlatformCallbacks* receiver);
bool hasPlatformCallbacks();

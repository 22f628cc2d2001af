// PlatformBridge.h: the PC* calls that apply game rules (banner, ads, rewarded video, logout)
// and the handle* callbacks that change game state. It sits above the game state; the
// pass-through calls below it are in PlatformCalls.h (included here for callers of both).
#pragma once
#include <string>

#include "app/MpbGame.h"
#include "platform/PlatformCalls.h"

// Outgoing, with game rules. All on the main thread.
void PCShowBanner();
void PCHideBanner();
void PCShowFullscreenAd(const std::string& placement, bool flag);
void PCWatchVideoAd(WATCH_VIDEO_FOR purpose);
bool PCIsVideoReady(WATCH_VIDEO_FOR purpose);
void PCFBLogout();

// Incoming. The platform side must call these on the main thread.
void handleFBConnectSuccess();
void handleFBAuthParams(const std::string& json);
void handleGiveMoreCoins(const std::string& json);
void handleVideoAvailabilityChanged(bool available);
void handleBannerAdLoaded(int width, int height);
void handleConfirmAction(int value);
void handleDownloadProgress(const std::string& fileName, int percent);
void handleAchievementUnlocked(const std::string& achievementId);
void handlePromptConsent();
void handleCollectUserData(const std::string& a, const std::string& b, const std::string& c);
void handleRemoteConfig(const std::string& json);
void handleDeeplink(const std::string& link);

// Makes the handle* callbacks the receiver of every platform side's answers, and wires the
// game-state layers' own hooks that need a rule call. Idempotent; the program's start calls it,
// and so does every PC* call with game rules.
void installBridgeCallbacks();

// Plain rules behind the callbacks, public for their tests.
namespace bridge_rules {

// Which helper hears about a download report, and how.
struct DownloadRoute {
    enum Target { None, DailyQuizStatus, RemoteCategoryStatus, ProgressToBoth };
    Target target = None;
    bool ok = false;  // for the two status targets
};
DownloadRoute routeDownload(const std::string& fileName, int percent);

// The social-login credentials of a "setFBAuthParams" message; false unless both are strings.
bool parseAuthParams(const std::string& json, std::string& uid, std::string& atkn);

// "yes" for 1, "no" for anything else.
const char* confirmAnswer(int value);

}  // namespace bridge_rules

// PlatformBridge.h: the game's calls to the platform side (PC*) and its callbacks (handle*).
#pragma once
#include <string>

#include "app/MpbGame.h"

// Outgoing. All on the main thread.
int PCGetOS();
bool PCIsInternetAvailable();
void PCHapticFeedback(int kind);
std::string PCGetCountryCode();
void PCShowConfirmDialog(const char* title, const char* message);
void PCShowBanner();
void PCHideBanner();
void PCShowFullscreenAd(const std::string& placement, bool flag);
void PCWatchVideoAd(WATCH_VIDEO_FOR purpose);
bool PCIsVideoReady(WATCH_VIDEO_FOR purpose);
void PCFBConnect();
void PCFBLogout();
bool PCIsFBConnected();
void PCFBLike();
void PCFollowOnTwitter();
void PCShare(const std::string& triggeredBy);
void PCRateApp();
void PCSupportEmail(const std::string& text);
void PCTrackEvent(const std::string& name, const std::string& params);
void PCTrackFirebaseEvent(const std::string& name, const std::string& params);
void PCDownloadFile(const char* url, const char* destination, const char* fileName);
void PCDownloadFileFromAWS(const char* key, const char* destination);
void PCNotifyConsent(int consent);
void PCRequestData();
bool PCIsUpdateAvailable();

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

// PlatformCalls.h: the PC* calls that only pass through to the platform side (analytics,
// haptics, dialogs, downloads, social pages). Every layer may use them; they know no game rule.
// The calls with game rules (banner, full-screen and rewarded ads, logout) are in PlatformBridge.h.
#pragma once
#include <string>

// All on the main thread.
int PCGetOS();
bool PCIsInternetAvailable();
void PCHapticFeedback(int kind);
std::string PCGetCountryCode();
void PCShowConfirmDialog(const char* title, const char* message);
void PCFBConnect();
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

// PlatformSide.h: the phone runtime's side of the bridge, one method per bridge-class method.
#pragma once
#include <string>

// The PC* functions call the installed side; every implementation delivers its answers
// (the handle* callbacks) on the main thread.
class PlatformSide {
public:
    virtual ~PlatformSide() = default;

    virtual int getOS() = 0;
    virtual bool isInternetAvailable() = 0;
    virtual void performHapticFeedback(int kind) = 0;
    virtual std::string getCountryCode() = 0;
    virtual void showConfirmDialog(const std::string& title, const std::string& message) = 0;
    virtual void showBannerAd() = 0;
    // The bridge class's own spelling of the method name.
    virtual void hideBaneerAd() = 0;
    virtual void showFullscreenAd(const std::string& placement, bool flag) = 0;
    virtual void watchVideoAd(int purpose) = 0;
    virtual bool isVideoReady(int purpose) = 0;
    virtual void connectFB() = 0;
    virtual void fbLogout() = 0;
    virtual bool isFBConnected() = 0;
    virtual void likeFB() = 0;
    virtual void followTwitter() = 0;
    // True when something was shared (the bridge reports a share only then).
    virtual bool shareEmail() = 0;
    virtual void onRateApp() = 0;
    virtual void supportEmail(const std::string& text) = 0;
    virtual void trackEvent(const std::string& name, const std::string& params) = 0;
    virtual void trackFirebaseEvent(const std::string& name, const std::string& params) = 0;
    virtual void downloadFile(const std::string& url, const std::string& destination,
                              const std::string& fileName) = 0;
    virtual void downloadFileFromAWS(const std::string& key, const std::string& destination) = 0;
    virtual void notifyConsent(int consent) = 0;
    virtual void requestUserData() = 0;
    virtual bool isUpdateAvailable() = 0;
};

// The side the bridge calls. Until one is installed, a RecordingPlatform with its default
// script answers (so tests and tools run without a platform).
PlatformSide* getPlatformSide();
// Installs a side (not owned; null restores the default recording one).
void setPlatformSide(PlatformSide* side);

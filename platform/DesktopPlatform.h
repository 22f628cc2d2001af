// DesktopPlatform.h: the desktop program's platform side: logs, house ads, HTTP, system dialogs.
#pragma once
#include <functional>
#include <string>

#include "platform/DeviceSignIn.h"
#include "platform/PlatformSide.h"

// Analytics go to <writable>/<analytics file> as JSON lines; the remote configuration comes
// from the configured address or file; a house ad stands in for the ad network; confirm
// dialogs, message boxes and links go through the engine's services; social login is the game
// server's device sign-in.
class DesktopPlatform : public PlatformSide {
public:
    // Shows a house ad of a kind ("fullscreen" or "rewarded") for a number of seconds and
    // calls done when it is closed. The scene layer installs one that draws the card; until
    // then the ad is invisible and closes after its time.
    using HouseAdPresenter =
        std::function<void(const std::string& kind, double seconds, std::function<void()> done)>;
    void setHouseAdPresenter(HouseAdPresenter p) { presenter_ = std::move(p); }

    // Reads the remote configuration (address first, else file) and hands it to the game
    // through handleRemoteConfig on the main thread. False when there is none to read.
    bool fetchRemoteConfig();
    // "1.10.0" > "1.9.3"; missing parts count as 0.
    static int compareVersions(const std::string& a, const std::string& b);

    // At start: asks the game for the consent answer when none is kept, starts the update
    // check against the server's version document, and resumes a kept login.
    void start();
    // A login kept by an earlier run reaches the game (from the main queue) as a fresh one does.
    void resumeKeptLogin();
    // The sign-in in progress, if any.
    const DeviceSignIn& signIn() const { return signIn_; }
    // The kept advertising-consent answer: 1, 0, or -1 when the player was never asked.
    // House promotions are never personalised, whatever the answer.
    static int adConsent();
    static constexpr const char* kConsentKey = "desktop_ad_consent";
    // Asks the server's version document whether this build must update (below the minimum it
    // supports, or older than a critical release); isUpdateAvailable then says so, and the
    // release page it names becomes where "Update" leads. False when there is no address.
    bool checkForUpdate();
    // The data the desktop holds about the player, as one JSON document: every settings key
    // (credentials masked) and the analytics log.
    static std::string exportUserData();
    // The text last put on the clipboard (headless runs keep it here instead).
    static std::string lastClipboard();

    // One analytics record as the line written to the log (without the line end).
    static std::string analyticsLine(double time, const char* channel, const std::string& name,
                                     const std::string& params);
    // "US" from "en_US.UTF-8"; "" when the text names no country.
    static std::string countryFromLocale(const std::string& locale);

    int getOS() override;
    bool isInternetAvailable() override;
    void performHapticFeedback(int kind) override {}
    std::string getCountryCode() override;
    void showConfirmDialog(const std::string& title, const std::string& message) override;
    void showBannerAd() override;
    void hideBaneerAd() override {}
    void showFullscreenAd(const std::string& placement, bool flag) override;
    void watchVideoAd(int purpose) override;
    bool isVideoReady(int purpose) override { return true; }
    // Sign-in through the game server's device flow (the browser opens its link page); the
    // result reaches the game as the phone's login does (handleFBConnectSuccess, then
    // handleFBAuthParams with {"uid","atkn"}). A kept login is reported at once.
    void connectFB() override;
    void fbLogout() override;
    bool isFBConnected() override;
    // Open the configured pages; a page that opened counts as the action done.
    void likeFB() override;
    void followTwitter() override;
    bool shareEmail() override;
    void onRateApp() override;
    void supportEmail(const std::string& text) override;
    void trackEvent(const std::string& name, const std::string& params) override;
    void trackFirebaseEvent(const std::string& name, const std::string& params) override;
    void downloadFile(const std::string& url, const std::string& destination, const std::string& fileName) override;
    void downloadFileFromAWS(const std::string& key, const std::string& destination) override;
    void notifyConsent(int consent) override;
    void requestUserData() override;
    bool isUpdateAvailable() override;

private:
    void showHouseAd(const std::string& kind, std::function<void()> done);
    void appendAnalytics(const char* channel, const std::string& name, const std::string& params);
    void startDownload(const std::string& url, const std::string& destination, const std::string& reportName);

    HouseAdPresenter presenter_;
    DeviceSignIn signIn_;
    bool updateRequired_ = false;
    int adSerial_ = 0;
};

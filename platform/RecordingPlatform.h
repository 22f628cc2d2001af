// RecordingPlatform.h: the test double of the platform side: records calls, answers from a script.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformSide.h"

class RecordingPlatform : public PlatformSide {
public:
    // What the platform answers. Callbacks the script triggers are posted to the main-thread
    // queue, as a real platform delivers them.
    struct Script {
        bool videoReady = true;
        // watchVideoAd reports a finished video through onGiveMoreCoins.
        bool videoCompletes = true;
        int videoCoins = 15;
        bool internet = true;
        // The answer showConfirmDialog reports through onConfirmedDialog (1 yes, 0 no); none
        // leaves the dialog open until a test delivers the callback itself.
        std::optional<int> confirmAnswer;
        bool fbConnected = false;
        // What shareEmail answers.
        bool shareSucceeds = true;
        bool updateAvailable = false;
        int os = 2;
        std::string country = "US";
        // showBannerAd reports a loaded banner of this size (0 x 0: no report).
        int bannerWidth = 0, bannerHeight = 0;
    };

    struct Call {
        std::string method;
        // Each argument as a JSON value text ("\"QUESTION_COMPELTE\"", "true", "3").
        std::vector<std::string> args;
    };

    // The side the bridge uses when no other is installed.
    static RecordingPlatform& shared();

    Script script;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // How many calls of one method.
    int count(const std::string& method) const;
    // The string arguments of the last call of a method (empty when none).
    std::vector<std::string> lastArgs(const std::string& method) const;
    // The methods called, oldest first.
    std::vector<std::string> methods() const;
    // All calls as a JSON array: [{"method":"trackEvent","args":["Share Clicked",""]}, ...]
    std::string callsJson() const;
    // Sets one script field from text (automation): videoReady, videoCompletes, videoCoins,
    // internet, confirm (yes|no|none), fbConnected, updateAvailable, os, country, banner (WxH).
    bool setScriptValue(const std::string& key, const std::string& value);

    int getOS() override;
    bool isInternetAvailable() override;
    void performHapticFeedback(int kind) override;
    std::string getCountryCode() override;
    void showConfirmDialog(const std::string& title, const std::string& message) override;
    void showBannerAd() override;
    void hideBaneerAd() override;
    void showFullscreenAd(const std::string& placement, bool flag) override;
    void watchVideoAd(int purpose) override;
    bool isVideoReady(int purpose) override;
    void connectFB() override;
    void fbLogout() override;
    bool isFBConnected() override;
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

    // Downloads are recorded and then also handed to this side (the desktop one), so a
    // headless run can fetch real files from a test server; null (the default) records only.
    void setDownloadForwarder(PlatformSide* side) { downloads_ = side; }

private:
    void record(const std::string& method, std::vector<std::string> args = {});
    PlatformSide* downloads_ = nullptr;
    static std::string q(const std::string& s);
    std::vector<Call> calls_;
};

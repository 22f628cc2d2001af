// GameConfig.h: the settings the game leaves to its installation (hosts, secrets, store ids).
#pragma once
#include <string>

// One JSON object, read from <resources>/config.json and then overridden key by key by
// <writable>/config.json. Unknown keys are ignored; a file that does not parse is ignored.
// The defaults point at the local server the play command starts. An empty upload secret
// means uploading is off: no secret ever lives in the code.
class GameConfig {
public:
    static GameConfig& getInstance();

    // Back to the built-in defaults, then the two files. True when no file that exists
    // failed to parse.
    bool load();
    // Overrides the current values with the members of one JSON object; false (nothing
    // changed) when it does not parse or is not an object.
    bool applyJson(const std::string& json);
    void resetToDefaults();

    // Content server: metadata, icon packs and day archives fetched by address.
    std::string contentServerUrl;
    // Content store: category and daily-quiz archives fetched by object key.
    std::string contentStoreUrl;
    std::string timeServiceUrl;
    std::string gameServerUrl;
    std::string dataRequestUrl;
    std::string emailServiceUrl;
    std::string uploadSecret;
    bool uploadEnabled() const { return !uploadSecret.empty(); }

    std::string storeIdAndroid;
    std::string storeIdAmazon;
    std::string storeIdApple;
    std::string supportEmail;
    std::string moreAppsUrl;
    std::string moreAppsScheme;
    std::string rateUrl;
    // The pages the desktop opens for the follow and like achievements' Claim buttons.
    std::string followPageUrl;
    std::string likePageUrl;

    // Fully qualified name of the phone's bridge class (JNI form).
    std::string bridgeClass;
    // Remote configuration for the desktop platform: a file (relative to the writable folder
    // unless absolute) or, when set, an address fetched over HTTP.
    std::string remoteConfigFile;
    std::string remoteConfigUrl;
    // Analytics log, relative to the writable folder.
    std::string analyticsFile;
    // Seconds a house ad stays on screen.
    double houseAdSeconds = 3.0;
    // OS code the desktop reports (2 = Android with the Google Play store).
    int osCode = 2;
    // Country code; empty takes it from the locale.
    std::string countryCode;
    // Whether the desktop platform says a newer version is available.
    bool updateAvailable = false;
    // PEM file of the certificate authority that signs the game server's certificate
    // (relative to the writable folder unless absolute); empty uses the system store.
    std::string caFile;
    std::string caFilePath() const;
    // Hands the CA file and the API addresses (strict: no redirects, https off loopback)
    // to the HTTP client.
    void configureHttp() const;
    // The support form (opened prefilled with the cohort and game id) and the version
    // document of the update check.
    std::string supportUrl;
    std::string versionUrl;
    // The signed-in player's account page.
    std::string accountUrl;
    // Where "Update" leads (our release page); empty takes the store page chosen by OS.
    std::string updateUrl;
    // Whether store-app links (market://, itms-apps://) may be opened: only on a phone.
    bool phoneStoreLinks = false;

private:
    GameConfig();
};

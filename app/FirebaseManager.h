// FirebaseManager.h: tunable parameters from the remote configuration, deep links, coin analytics.
#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

class FirebaseManager {
public:
    static FirebaseManager* getInstance();
    static void destroyInstance();

    // Parses the built-in defaults again.
    bool init();
    // Replaces the whole parameter document; an unparsable text keeps the previous one.
    void handleRemoteConfig(const std::string& json);

    int getGameParamInt(const std::string& key) const;
    std::vector<int> getGameParamIntVtr(const std::string& key) const;
    bool hasChestAt(int level) const;
    bool isChestRewarded(const std::string& category, int level);
    void setChestRewarded(const std::string& category, int level, bool rewarded);
    bool giveBonusCoins(int count);

    void earnCoins(int value, bool);
    void spendCoins(const std::string& itemName, int value);
    // What a deep link asks of the ads, which the bridge carries out under its own rules.
    struct DeeplinkAd {
        enum Kind { None, VideoForCoins, Interstitial } kind = None;
        int coins = 0;  // VideoForCoins: the video's reward, never below 0
    };
    // Opens the scene, dialog or page a link names; an ad it asks for is returned.
    DeeplinkAd handleDeeplink(const std::string& link);

    // The built-in parameter document.
    static const char* defaultDocument();
    // A comma-separated integer list, as the list parameters hold them.
    static std::vector<int> parseIntList(const std::string& text);
    // The schedule position of a question count: count mod 500, 500 when that is 0.
    static int bonusSchedulePosition(int count);

private:
    FirebaseManager();
    rapidjson::Document params_;
};

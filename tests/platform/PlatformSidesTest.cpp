// PlatformSidesTest.cpp: the automation hooks over the recording platform, and the desktop side.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "platform/AutomationBridge.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/services/OpenUrl.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformSetup.h"
#include "platform/PlatformBridge.h"
#include "tests/app/GameTestEnv.h"

// Exercises the platform layer from both ends. In the automation half, text callbacks and scripted
// answers enter through an AutomationBridge over the shared recording platform, and the results
// are read back as recorded calls, game events, coins or remote parameters. In the desktop half,
// the PC functions run against a DesktopPlatform that must be installed as the current side first;
// its queued answers reach the game when the main queue is drained. The last test joins the
// automation pieces through the driver's text commands.
class Automation : public GameTest {
protected:
    AutomationBridge bridge{&RecordingPlatform::shared()};
};

TEST_F(Automation, CallsListsAndClears) {
    PCTrackEvent("Level Completed", R"({"level":3})");
    PCHapticFeedback(2);
    rapidjson::Document d;
    // Passing false only reads the record; passing true also empties it, which the second parse
    // confirms.
    d.Parse(bridge.calls(false).c_str());
    ASSERT_TRUE(d.IsObject());
    EXPECT_TRUE(d["ok"].GetBool());
    ASSERT_EQ(d["calls"].Size(), 2u);
    EXPECT_STREQ(d["calls"][0]["method"].GetString(), "trackEvent");
    // An argument that holds JSON is recorded as a plain string, not as a nested object, while the
    // haptic level stays a number.
    EXPECT_STREQ(d["calls"][0]["args"][1].GetString(), R"({"level":3})");
    EXPECT_EQ(d["calls"][1]["args"][0].GetInt(), 2);
    bridge.calls(true);
    d.Parse(bridge.calls(false).c_str());
    EXPECT_EQ(d["calls"].Size(), 0u);
}

TEST_F(Automation, CallbacksByNativeOrHandlerName) {
    EXPECT_NE(bridge.callback("onConfirmedDialog", {"1"}).find("\"ok\":true"), std::string::npos);
    EXPECT_EQ(lastEvent(CONFIRM_DIALOG_NOTIFICATION)->text, "yes");
    // The native name and the handler name end in the same notification. Arguments arrive as text,
    // so "1" becomes "yes" and "0" becomes "no".
    bridge.callback("handleConfirmAction", {"0"});
    EXPECT_EQ(lastEvent(CONFIRM_DIALOG_NOTIFICATION)->text, "no");
    MpbGame::getInstance()->setCoins(0);
    // A JSON message may arrive split into words; they are joined back with spaces.
    bridge.callback("onGiveMoreCoins", {"{\"type\":", "\"gift\",", "\"coins\":", "5}"});
    // The four words join into one object with coins 5, so the balance goes from 0 to 5. No drain
    // is needed, because the callback has taken effect by the time it returns.
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 5);
    bridge.callback("handleDeeplink", {"/login"});
    EXPECT_EQ(platform().count("connectFB"), 1);
    bridge.callback("onBannerAdLoaded", {"320", "50"});
    EXPECT_EQ(MpbGame::getInstance()->getBannerAdSize(), eng::Size(320, 50));
}

TEST_F(Automation, BadCallbacksAnswerErrors) {
    // In order: an unknown name, a missing argument, a word where a number is needed, one size of
    // two, a progress that is not numeric, a surplus argument and an unknown script key. Each must
    // come back as an error reply.
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {{"noSuchCallback", {}},
                 {"onConfirmedDialog", {}},
                 {"onConfirmedDialog", {"yes"}},
                 {"onBannerAdLoaded", {"1"}},
                 {"onDownloadProgressChanged", {"x.zip", "half"}},
                 {"onFBConnectSuccess", {"extra"}},
                 {"script", {"nonsense", "1"}}};
    for (auto& c : cases) EXPECT_NE(bridge.callback(c.name, c.args).find("\"ok\":false"), std::string::npos) << c.name;
}

TEST_F(Automation, ScriptChangesTheAnswers) {
    bridge.callback("script", {"videoReady", "0"});
    // The script accepts the word "yes" and stores 1, although onConfirmedDialog itself refuses
    // that word. "none" empties the optional, which is different from storing 0 for a "no".
    bridge.callback("script", {"confirm", "yes"});
    bridge.callback("script", {"banner", "640x100"});
    EXPECT_FALSE(platform().script.videoReady);
    EXPECT_EQ(platform().script.confirmAnswer, 1);
    EXPECT_EQ(platform().script.bannerWidth, 640);
    bridge.callback("script", {"confirm", "none"});
    EXPECT_FALSE(platform().script.confirmAnswer.has_value());
}

TEST_F(Automation, EveryBridgeCallbackHasAName) {
    auto names = bridge.callbackNames();
    for (const char* n : {"onFBConnectSuccess", "setFBAuthParams", "onGiveMoreCoins", "handleVideoAvailabilityChanged",
                          "onBannerAdLoaded", "onConfirmedDialog", "onDownloadProgressChanged",
                          "onAchievementUnlocked", "handlePromptConsent", "handleCollectUserData",
                          "handleRemoteConfig", "handleDeeplink"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    bool called = false;
    // The assignment both marks the call and supplies the handler's result. The lambda refers to a
    // local while the bridge is a fixture member that outlives it, so the handler must not be
    // invoked after this body ends.
    bridge.registerCallback("background", [&](const std::vector<std::string>&) { return called = true; });
    bridge.callback("background", {});
    EXPECT_TRUE(called);
}

// ---- desktop side -------------------------------------------------------------------------

class Desktop : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Installed after the base setup so that the desktop side is the one the PC calls reach,
        // whatever side was current before.
        setPlatformSide(&side);
    }
    void TearDown() override {
        // The installed side is a pointer to a fixture member, so it is cleared before that member
        // is destroyed.
        setPlatformSide(nullptr);
        GameTest::TearDown();
    }
    DesktopPlatform side;
};

TEST(DesktopRules, AnalyticsLine) {
    // Parameters take three forms: empty text becomes an empty object, valid JSON is embedded as
    // it is, and other text is kept as a quoted string. Quotes inside a name are escaped, so the
    // line remains valid JSON.
    EXPECT_EQ(DesktopPlatform::analyticsLine(12.5, "general", "New Player", ""),
              R"({"time":12.5,"channel":"general","name":"New Player","params":{}})");
    EXPECT_EQ(DesktopPlatform::analyticsLine(1, "remote", "share", R"({"share_triggered_by":"DEEPLINK"})"),
              R"({"time":1.0,"channel":"remote","name":"share","params":{"share_triggered_by":"DEEPLINK"}})");
    EXPECT_EQ(DesktopPlatform::analyticsLine(1, "general", "x\"y", "not json"),
              R"({"time":1.0,"channel":"general","name":"x\"y","params":"not json"})");
}

TEST(DesktopRules, CountryFromLocale) {
    // The country is the two letters after the underscore, with an encoding or modifier suffix
    // ignored: "pt_BR@latin" gives "BR". A locale without an underscore, or with just one letter
    // after it, gives empty text.
    struct Case {
        const char* locale;
        const char* country;
    } cases[] = {{"en_US.UTF-8", "US"}, {"de_DE", "DE"}, {"pt_BR@latin", "BR"}, {"C", ""}, {"POSIX", ""}, {"en_u", ""}};
    for (auto& c : cases) EXPECT_EQ(DesktopPlatform::countryFromLocale(c.locale), c.country) << c.locale;
}

TEST_F(Desktop, AnalyticsGoToTheLogInTheDataFolder) {
    PCTrackEvent("Share Clicked", "");
    PCTrackFirebaseEvent("rate_the_app", "");
    std::string log = eng::FileUtils::getInstance()->getStringFromFile(data + "analytics.jsonl");
    // One newline per event keeps the log readable line by line. The two entry points are told
    // apart by the channel, "general" or "remote".
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_NE(log.find(R"("channel":"general","name":"Share Clicked")"), std::string::npos);
    EXPECT_NE(log.find(R"("channel":"remote","name":"rate_the_app")"), std::string::npos);
}

TEST_F(Desktop, RemoteConfigurationFromTheConfiguredFile) {
    writeRaw(data + "remote-config.json", R"({"solve_hint_cost":70})");
    ASSERT_TRUE(side.fetchRemoteConfig());
    eng::MainQueue::drain();
    EXPECT_EQ(FirebaseManager::getInstance()->getGameParamInt("solve_hint_cost"), 70);
    // The file name is read at fetch time, so changing it affects the side that already exists,
    // and an absent file makes the fetch return false.
    GameConfig::getInstance().remoteConfigFile = "missing.json";
    EXPECT_FALSE(side.fetchRemoteConfig());
}

TEST_F(Desktop, SettingsFromTheConfiguration) {
    GameConfig::getInstance().countryCode = "FR";
    GameConfig::getInstance().osCode = 1;
    EXPECT_EQ(PCGetCountryCode(), "FR");
    EXPECT_EQ(PCGetOS(), 1);
    EXPECT_TRUE(PCIsInternetAvailable());  // the local content server needs no outside network
    EXPECT_FALSE(PCIsUpdateAvailable());
    EXPECT_TRUE(PCIsVideoReady(WATCH_VIDEO_FOR_COINS));
}

TEST_F(Desktop, SupportOpensTheFormAndConfirmGoesThroughTheMessageBoxService) {
    eng::OpenUrl::clearRecorded();
    PCSupportEmail("COHORT : 2\nGAME ID : abc\n");
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    // The labelled lines of the support text become query parameters: "COHORT : 2" turns into
    // cohort=2 and "GAME ID : abc" into gameid=abc.
    EXPECT_EQ(eng::OpenUrl::recorded()[0], GameConfig::getInstance().supportUrl + "?cohort=2&gameid=abc");
    // Without a form to open, the support address is shown instead.
    GameConfig::getInstance().supportUrl = "file:///nowhere";
    PCSupportEmail("help");
    // The scripted answer has to be queued before the dialog asks for it. The true pushed here
    // comes out as "yes" once the queue is drained.
    eng::MessageBox::pushScriptedAnswer(true);
    PCShowConfirmDialog("Conflict", "Use the server copy?");
    auto rec = eng::MessageBox::recorded();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].kind, "alert");
    EXPECT_EQ(rec[1].kind, "confirm");
    EXPECT_EQ(rec[1].title, "Conflict");
    eng::MainQueue::drain();
    EXPECT_EQ(lastEvent(CONFIRM_DIALOG_NOTIFICATION)->text, "yes");
}

TEST_F(Desktop, HouseAdRewardsThroughTheCoinCallback) {
    std::function<void()> close;
    std::string kind;
    // The presenter keeps the closing function instead of running it, so the test can look at the
    // state while the ad is still open.
    side.setHouseAdPresenter([&](const std::string& k, double, std::function<void()> done) {
        kind = k;
        close = std::move(done);
    });
    MpbGame::getInstance()->setCoins(0);
    PCWatchVideoAd(WATCH_VIDEO_FOR_COINS);
    EXPECT_EQ(kind, "rewarded");
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 0);
    // Calling an empty std::function throws, so the test stops here if the presenter was never
    // reached.
    ASSERT_TRUE(close);
    close();
    // The reward is paid on closing, not on showing: the balance is still 0 while the ad is open
    // and 15 after close().
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 15);
    EXPECT_EQ(lastEvent(DIALOG_TRIGGER_NOTIFICATION)->text, "dialog-enjoy-coins");
}

TEST_F(Automation, ScriptDriverReachesTheRecordingPlatform) {
    eng::ScriptDriver driver;
    // With true, the recording platform becomes the current side and the driver gains the "calls"
    // and "callback" commands used below.
    installPlatform(true, &driver);
    EXPECT_EQ(getPlatformSide(), &RecordingPlatform::shared());
    PCFBLike();
    // The reply lists the calls as they stood before clearing, so one command can both read and
    // reset the record.
    std::string answer = driver.execute("calls clear");
    EXPECT_NE(answer.find(R"({"method":"likeFB","args":[]})"), std::string::npos) << answer;
    EXPECT_TRUE(platform().calls().empty());
    answer = driver.execute("callback onConfirmedDialog 1");
    EXPECT_NE(answer.find("\"ok\":true"), std::string::npos) << answer;
    EXPECT_EQ(lastEvent(CONFIRM_DIALOG_NOTIFICATION)->text, "yes");
    answer = driver.execute(R"(callback handleRemoteConfig {"category_price":5})");
    EXPECT_EQ(FirebaseManager::getInstance()->getGameParamInt("category_price"), 5) << answer;
    // Undoes installPlatform: the hooks are detached while the local driver still exists, then the
    // current side is cleared.
    driver.setHooks(nullptr);
    setPlatformSide(nullptr);
}

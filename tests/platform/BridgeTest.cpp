// BridgeTest.cpp: the PC* rules and the handle* callbacks against the recording platform.
#include <gtest/gtest.h>

#include "platform/PlatformBridge.h"
#include "tests/app/GameTestEnv.h"

// Drives the bridge from both sides: a test calls a PC* function or a handle* callback, then
// checks the recorded platform calls, the posted notifications and the state of MpbGame. Settings
// and `platform().script` values go in before the call they should affect. Scripted answers for
// banners, dialogs and videos arrive through the main queue, so they take effect only after
// `eng::MainQueue::drain()`. The download and sign-in parsing rules are plain functions and are
// tested without this fixture.
class Bridge : public GameTest {
protected:
    // Sets just the stored flag that PCShowBanner depends on, so a test need not go through the
    // tutorial.
    void finishTutorial() { store()->setBoolForKey("tutorial-hint-shown", true); }
};

TEST_F(Bridge, BannerNeedsTheTutorialFinished) {
    PCShowBanner();
    EXPECT_EQ(platform().count("showBannerAd"), 0);
    EXPECT_FALSE(MpbGame::getInstance()->getIsBannerShowing());
}

// The showing state is set by the request itself, with no drain in between, which is why the
// second call is dropped before it reaches the platform.
TEST_F(Bridge, BannerShowsOnceAndNeedsAds) {
    finishTutorial();
    PCShowBanner();
    PCShowBanner();
    EXPECT_EQ(platform().count("showBannerAd"), 1);
    EXPECT_TRUE(MpbGame::getInstance()->getIsBannerShowing());
}

TEST_F(Bridge, NoBannerWithAdsOff) {
    store()->setBoolForKey("ad", false);
    finishTutorial();
    PCShowBanner();
    EXPECT_EQ(platform().count("showBannerAd"), 0);
}

// Hiding with no banner up must be silent in both directions: no platform call and no notification
// that would change the button.
TEST_F(Bridge, HideBannerOnlyWhenShowing) {
    PCHideBanner();
    EXPECT_TRUE(platform().calls().empty());
    EXPECT_EQ(countEvents(REMOVE_ADS_NOTIFICATION), 0);
    finishTutorial();
    PCShowBanner();
    PCHideBanner();
    // Compares the whole list in order, so an extra platform call fails as well. The second name
    // is the method name exactly as recorded.
    EXPECT_EQ(platform().methods(), (std::vector<std::string>{"showBannerAd", "hideBaneerAd"}));
    ASSERT_NE(lastEvent(REMOVE_ADS_NOTIFICATION), nullptr);
    EXPECT_EQ(lastEvent(REMOVE_ADS_NOTIFICATION)->text, "hide-button");
    EXPECT_FALSE(MpbGame::getInstance()->getIsBannerShowing());
    EXPECT_EQ(MpbGame::getInstance()->getBannerAdSize(), eng::Size(0, 0));
}

TEST_F(Bridge, BannerLoadedReportsSizeOnlyWithAds) {
    handleBannerAdLoaded(640, 100);
    EXPECT_EQ(MpbGame::getInstance()->getBannerAdSize(), eng::Size(640, 100));
    EXPECT_EQ(lastEvent(REMOVE_ADS_NOTIFICATION)->text, "show-button");
    // Drops the current game object before the setting changes, so the next callback works with
    // one created while ads are off.
    MpbGame::destroyInstance();
    store()->setBoolForKey("ad", false);
    // Forgets the notification from the first half; otherwise the count of 0 below could not hold.
    events.clear();
    handleBannerAdLoaded(640, 100);
    EXPECT_EQ(countEvents(REMOVE_ADS_NOTIFICATION), 0);
}

TEST_F(Bridge, ScriptedBannerReportArrivesOnTheMainQueue) {
    finishTutorial();
    platform().script.bannerWidth = 320;
    platform().script.bannerHeight = 50;
    PCShowBanner();
    // Nothing may be posted yet: the report is queued, not delivered inside PCShowBanner, so
    // callers must not expect a banner size when it returns.
    EXPECT_EQ(countEvents(REMOVE_ADS_NOTIFICATION), 0);
    eng::MainQueue::drain();
    EXPECT_EQ(lastEvent(REMOVE_ADS_NOTIFICATION)->text, "show-button");
}

// Only 1 means yes. Other values, including 2 and -1, fall back to no, so an unexpected answer
// never confirms.
TEST_F(Bridge, ConfirmedDialogAnswers) {
    struct Case {
        int value;
        const char* answer;
    } cases[] = {{0, "no"}, {1, "yes"}, {2, "no"}, {-1, "no"}};
    for (auto& c : cases) {
        handleConfirmAction(c.value);
        ASSERT_NE(lastEvent(CONFIRM_DIALOG_NOTIFICATION), nullptr);
        EXPECT_EQ(lastEvent(CONFIRM_DIALOG_NOTIFICATION)->text, c.answer) << c.value;
    }
}

// Covers the full round trip: title and message go out in that order, and the scripted 1 comes
// back through the queue as "yes".
TEST_F(Bridge, ScriptedConfirmAnswer) {
    platform().script.confirmAnswer = 1;
    PCShowConfirmDialog("Save conflict", "Keep the server copy?");
    EXPECT_EQ(platform().lastArgs("showConfirmDialog"), (std::vector<std::string>{"Save conflict", "Keep the server copy?"}));
    eng::MainQueue::drain();
    EXPECT_EQ(lastEvent(CONFIRM_DIALOG_NOTIFICATION)->text, "yes");
}

// Status files report only at the end: 100 is success, -1 is failure, and 50 routes nowhere.
// Category and daily archives go to both receivers at whatever percent is listed, even 100 or -1.
// As "category-metadata.json" also ends in "metadata.json", matching on that ending alone would
// send it to the daily quiz.
TEST(DownloadRouting, ByNameAndPercent) {
    using R = bridge_rules::DownloadRoute;
    struct Case {
        const char* name;
        int percent;
        R::Target target;
        bool ok;
    } cases[] = {
        {"category-metadata.json", 50, R::None, false},
        {"category-metadata.json", 100, R::RemoteCategoryStatus, true},
        {"category-metadata.json", -1, R::RemoteCategoryStatus, false},
        {"iconpack_webp.zip", 100, R::RemoteCategoryStatus, true},
        {"iconpack_webp.zip", 0, R::None, false},
        {"metadata.json", 100, R::DailyQuizStatus, true},
        {"metadata.json", -1, R::DailyQuizStatus, false},
        {"smileypack_webp.zip", 100, R::DailyQuizStatus, true},
        {"smileypack_webp.zip", 99, R::None, false},
        {"main-puzzle/categories/80s.zip", 50, R::ProgressToBoth, false},
        {"main-puzzle/categories/80s.zip", 100, R::ProgressToBoth, false},
        {"daily-quiz/0305.zip", -1, R::ProgressToBoth, false},
    };
    for (auto& c : cases) {
        R r = bridge_rules::routeDownload(c.name, c.percent);
        EXPECT_EQ(r.target, c.target) << c.name << " " << c.percent;
        // `ok` has meaning only for the two status targets, so for the other rows the column is
        // not compared.
        if (r.target == R::RemoteCategoryStatus || r.target == R::DailyQuizStatus) EXPECT_EQ(r.ok, c.ok);
    }
    handleDownloadProgress("category-metadata.json", 100);  // reaches the helpers without harm
    // Takes the ProgressToBoth route, which the call above does not reach. Neither call has an
    // expectation; they only have to return.
    handleDownloadProgress("main-puzzle/categories/80s.zip", 42);
}

// Both keys must be present and hold strings: the number 7 is refused as a token, and so is JSON
// whose closing brace is missing.
TEST(AuthParams, BothStringsNeeded) {
    struct Case {
        const char* json;
        bool ok;
    } cases[] = {
        {R"({"uid":"u1","atkn":"t1"})", true},
        {R"({"uid":"u1"})", false},
        {R"({"atkn":"t1"})", false},
        {R"({"uid":"u1","atkn":7})", false},
        {R"({"uid":"u1","atkn":"t1")", false},
        {"", false},
    };
    for (auto& c : cases) {
        // New strings for each case keep values from an accepted one out of the next. What they
        // hold after a refusal is left open, so they are checked only on success.
        std::string uid, atkn;
        EXPECT_EQ(bridge_rules::parseAuthParams(c.json, uid, atkn), c.ok) << c.json;
        if (c.ok) {
            EXPECT_EQ(uid, "u1");
            EXPECT_EQ(atkn, "t1");
        }
    }
}

// With no video to show, the player is not made to wait: the hint and chest room rewards are
// posted inside the call, without the platform and without a drain.
TEST_F(Bridge, VideoNotReadyIsGrantedAtOnce) {
    platform().script.videoReady = false;
    PCWatchVideoAd(WATCH_VIDEO_FOR_SOLVE_HINT);
    EXPECT_EQ(platform().count("watchVideoAd"), 0);
    EXPECT_EQ(countEvents(FREE_HINT_BY_AD_NOTIFICATION), 1);
    PCWatchVideoAd(WATCH_VIDEO_FOR_CHEST_ROOM);
    EXPECT_EQ(countEvents(WATCH_VIDEO_REWARD_NOTIFICATION), 1);
    MpbGame::getInstance()->setCoins(10);
    PCWatchVideoAd(WATCH_VIDEO_FOR_COINS);  // a coin purpose pays nothing without a video
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 10);
    // All three requests count towards today's total, including the coin one that paid nothing.
    EXPECT_EQ(MpbGame::getInstance()->getVideoAdsWatchedToday(), 3);
}

TEST_F(Bridge, ReadyVideoPaysWhenThePlatformReports) {
    MpbGame::getInstance()->setCoins(10);
    PCWatchVideoAd(WATCH_VIDEO_FOR_COINS);
    // The purpose crosses the bridge as its number in text form; for coins that is "0".
    EXPECT_EQ(platform().lastArgs("watchVideoAd"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 10);
    eng::MainQueue::drain();  // the scripted platform reports the finished video
    // The reward is 15, so 10 becomes 25, and it is paid only once the report has been drained.
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 25);
}

// Each action makes one platform call followed by two tracking calls, so sharing fills entries 0
// to 2 and rating fills 3 to 5.
TEST_F(Bridge, ShareAndRateAnalytics) {
    PCShare("MENU_SHARE");
    PCRateApp();
    auto& calls = platform().calls();
    // Has to stop the test on a mismatch, because the lines below index up to 5.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].method, "shareEmail");
    EXPECT_TRUE(calls[0].args.empty());
    // The quotes are part of the arguments. The JSON travels as a quoted string with its inner
    // quotes escaped, and the raw literal keeps those backslashes as they are.
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"\"share\"", R"("{\"share_triggered_by\":\"MENU_SHARE\"}")"}));
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"\"Share Clicked\"", "\"\""}));
    EXPECT_EQ(calls[3].method, "onRateApp");
    EXPECT_EQ(calls[4].args, (std::vector<std::string>{"\"rate_the_app\"", "\"\""}));
    EXPECT_EQ(calls[5].args, (std::vector<std::string>{"\"Rate the App\"", "\"\""}));
}

TEST_F(Bridge, FullscreenAdOnlyWithAds) {
    PCShowFullscreenAd("QUESTION_COMPELTE", true);
    // The bool is passed on as the text "true", after the placement name, which goes through
    // unchanged.
    EXPECT_EQ(platform().lastArgs("showFullscreenAd"), (std::vector<std::string>{"QUESTION_COMPELTE", "true"}));
    MpbGame::destroyInstance();
    store()->setBoolForKey("ad", false);
    // Clears the first ad's record so that the empty list below speaks for the second call alone.
    platform().clear();
    PCShowFullscreenAd("DAILY_QUESTION_COMPLETE", false);
    EXPECT_TRUE(platform().calls().empty());
}

// A repeated success report is ignored: the second call adds neither a notification nor a tracking
// event.
TEST_F(Bridge, SocialLoginOnce) {
    handleFBConnectSuccess();
    handleFBConnectSuccess();
    EXPECT_EQ(countEvents(FB_CONNECT_NOTIFICATION), 1);
    EXPECT_EQ(platform().count("trackEvent"), 1);
    EXPECT_EQ(platform().lastArgs("trackEvent"), (std::vector<std::string>{"Facebook Login", ""}));
    EXPECT_TRUE(MpbGame::getInstance()->isFBLogined());
}

// Only the like is tracked here; "follow_twitter" leaves the count at 0, so the event seen
// afterwards must come from "like_fb".
TEST_F(Bridge, AchievementFromThePlatform) {
    handleAchievementUnlocked("follow_twitter");
    EXPECT_EQ(platform().count("trackEvent"), 0);
    handleAchievementUnlocked("like_fb");
    EXPECT_EQ(platform().lastArgs("trackEvent"), (std::vector<std::string>{"Facebook Like", ""}));
}

// Before the splash ends no screen may be requested, so the prompt is remembered in
// `isConsentPromptPending` instead.
TEST_F(Bridge, ConsentBeforeTheSplashWaits) {
    handlePromptConsent();
    EXPECT_TRUE(store()->getBoolForKey("show_terms"));
    EXPECT_TRUE(store()->getBoolForKey("consent_dialog_shown"));
    // Both flags must already be written out, so they are not lost if the app ends before the
    // prompt appears.
    EXPECT_FALSE(store()->hasPendingWrites());
    EXPECT_TRUE(MpbGame::getInstance()->isConsentPromptPending);
    EXPECT_TRUE(SceneHooks::get().requests.empty());
}

TEST_F(Bridge, ConsentAfterTheSplashPushesTheConsentScreen) {
    // Must be set before the callback, which picks between waiting and requesting the screen when
    // it runs.
    MpbGame::getInstance()->isSplashFinished = true;
    handlePromptConsent();
    EXPECT_FALSE(MpbGame::getInstance()->isConsentPromptPending);
    EXPECT_EQ(SceneHooks::get().requests, (std::vector<std::string>{"privacy:0"}));
}

TEST_F(Bridge, CallbacksReachTheGame) {
    handleVideoAvailabilityChanged(false);
    EXPECT_FALSE(MpbGame::getInstance()->getVideoAvailability());
    handleRemoteConfig(R"({"category_price":300})");
    EXPECT_EQ(FirebaseManager::getInstance()->getGameParamInt("category_price"), 300);
    handleDeeplink("/login");
    EXPECT_EQ(platform().count("connectFB"), 1);
    // Starts from zero so that the balance afterwards is the gift itself, 7.
    MpbGame::getInstance()->setCoins(0);
    handleGiveMoreCoins(R"({"type":"gift","coins":7})");
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 7);
    // This JSON has no "atkn", so by the parsing rule tested above it is refused. Like the call
    // after it, it only has to return.
    handleFBAuthParams(R"({"uid":"u"})");
    handleCollectUserData("a", "b", "c");
}

// These functions add no rule of their own: scripted values come back unchanged, and arguments
// arrive in the order given, with numbers turned into text.
TEST_F(Bridge, SimpleCallsPassThrough) {
    platform().script.os = 3;
    platform().script.internet = false;
    EXPECT_EQ(PCGetOS(), 3);
    EXPECT_FALSE(PCIsInternetAvailable());
    EXPECT_EQ(PCGetCountryCode(), "US");
    PCHapticFeedback(1);
    PCDownloadFile("http://127.0.0.1:1/m.json", "/tmp/x", "metadata.json");
    PCDownloadFileFromAWS("main-puzzle/categories/80s.zip", "/tmp/y");
    PCNotifyConsent(1);
    EXPECT_EQ(platform().lastArgs("downloadFile"),
              (std::vector<std::string>{"http://127.0.0.1:1/m.json", "/tmp/x", "metadata.json"}));
    EXPECT_EQ(platform().lastArgs("downloadFileFromAWS"),
              (std::vector<std::string>{"main-puzzle/categories/80s.zip", "/tmp/y"}));
    EXPECT_EQ(platform().lastArgs("notifyConsent"), (std::vector<std::string>{"1"}));
}

// SplashTest.cpp: the splash's move on after the sheets, the achievement checks by session, the
// consent prompt during the splash, and the background/foreground hooks.
#include <thread>

#include "AppStartFixture.h"
#include "app/GameEvents.h"
#include "app/SplashScene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/core/EventDispatcher.h"
#include "platform/PlatformBridge.h"

namespace {

// Drives the splash scene by stepping time by hand and reads the outcome from the running scene's
// tag, the game's flags and the calls recorded by the platform double. A test starts the splash,
// calls settle(), then steps past three seconds to see which scene follows. The game object,
// settings store, caches and check observer are reached through static accessors, so a test sets
// what it needs before startSplash(). The last test leaves the splash out and calls the app
// delegate's hooks directly.
class SplashTest : public AppStartTest {
protected:
    void startSplash() {
        eng::Director::getInstance()->runWithScene(SplashScene::createScene());
        step();
    }
};

}  // namespace

TEST(SplashRules, AchievementChecksOnlyFromTheSecondSession) {
    EXPECT_TRUE(SplashScene::achievementChecksFor(1).empty());
    std::vector<std::string> second = SplashScene::achievementChecksFor(2);
    const std::vector<std::string> order = {
        "checkAchievementsAboutPlayConsecutiveDays", "checkAchievementsAboutLevelComplete",
        "checkAchievementsAboutCategoryUnlock",      "checkAchievementsAboutDailyQuizzes",
        "checkAchievementsAboutSpentCoins",          "checkAchievementsAboutSolveLevelsWithoutHints"};
    // The vectors are compared element by element, so the order of the checks matters as well as
    // their names.
    EXPECT_EQ(second, order);
}

TEST_F(SplashTest, FirstSessionGoesToTheLobbyAfterThreeSeconds) {
    std::vector<std::string> seen;
    // The observer refers to the local vector, so it is cleared at the end of the test; left in
    // place it would write to a dead object when a later splash runs.
    SplashScene::checkObserver() = [&](const std::string& n) { seen.push_back(n); };
    startSplash();
    EXPECT_EQ(runningTag(), 0);
    settle();
    // 2.9 and then 0.2 put the two looks on either side of the three-second mark.
    step(2.9f);
    EXPECT_EQ(runningTag(), 0);
    step(0.2f);
    EXPECT_EQ(runningTag(), 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(MpbGame::getInstance()->isSplashFinished);
    EXPECT_EQ(platform().count("trackFirebaseEvent"), 2);  // new player, then game_started
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("dialog.png"), nullptr);
    // The splash's art leaves with it: nothing else shows it.
    EXPECT_EQ(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("brain.png"), nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("splash.png"), nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("Moonpebble.png"), nullptr);
    SplashScene::checkObserver() = nullptr;
}

TEST_F(SplashTest, SecondSessionRunsTheSixChecks) {
    // Starting the splash counts the session up, so a stored 1 becomes session 2, the first one
    // with checks.
    eng::SettingsStore::getInstance()->setIntegerForKey("user-session", 1);
    std::vector<std::string> seen;
    SplashScene::checkObserver() = [&](const std::string& n) { seen.push_back(n); };
    startSplash();
    ASSERT_EQ(MpbGame::getInstance()->getUserSession(), 2);
    settle();
    step(3.1f);
    EXPECT_EQ(runningTag(), 1);
    EXPECT_EQ(seen, SplashScene::achievementChecksFor(2));
    SplashScene::checkObserver() = nullptr;
}

TEST_F(SplashTest, ConsentPromptDuringSplashGoesToConsentWithoutBanner) {
    startSplash();
    handlePromptConsent();
    // A prompt during the splash does not change the scene; it leaves a pending flag, which is
    // used up when the time is over and sends the player to tag 8 instead of 1.
    EXPECT_EQ(runningTag(), 0);
    EXPECT_TRUE(MpbGame::getInstance()->isConsentPromptPending);
    settle();
    step(3.1f);
    EXPECT_EQ(runningTag(), 8);
    EXPECT_FALSE(MpbGame::getInstance()->isConsentPromptPending);
    EXPECT_EQ(platform().count("showBannerAd"), 0);
}

TEST_F(SplashTest, BackgroundPostsResumedStopsAndForegroundReports) {
    AppDelegate app;
    std::vector<std::string> posted;
    int id = GameEvents::addObserver([&](const std::string& n, const void*) { posted.push_back(n); });
    app.applicationDidEnterBackground();
    EXPECT_EQ(posted, std::vector<std::string>{APP_RESUMED_NOTIFICATION});
    EXPECT_TRUE(eng::Director::getInstance()->isAnimationStopped());
    // Drops the calls recorded so far, so the event read below must come from the return to the
    // foreground.
    platform().clear();
    app.applicationWillEnterForeground();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimationStopped());
    std::vector<std::string> args = platform().lastArgs("trackFirebaseEvent");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "session_resumed");
    EXPECT_EQ(args[1], "{\"user_country\":\"US\"}");
    GameEvents::removeObserver(id);
}

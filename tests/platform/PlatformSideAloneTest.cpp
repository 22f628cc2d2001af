// PlatformSideAloneTest.cpp: the platform side links and answers without the game. This
// program links only tavora_platform_side and the engine: a side that called into game state
// would not link here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "engine/core/MainQueue.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformCallbacks.h"
#include "platform/PlatformCalls.h"
#include "platform/RecordingPlatform.h"

namespace {

// Writes down every answer it receives.
struct Heard : PlatformCallbacks {
    std::vector<std::string> log;
    void confirmAction(int value) override { log.push_back("confirm " + std::to_string(value)); }
    void bannerAdLoaded(int w, int h) override { log.push_back("banner " + std::to_string(w) + "x" + std::to_string(h)); }
    void giveMoreCoins(const std::string& json) override { log.push_back("coins " + json); }
};

class SideAlone : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MainQueue::clear();
        side.script = RecordingPlatform::Script{};
        setPlatformSide(&side);
    }
    void TearDown() override {
        setPlatformCallbacks(nullptr);
        setPlatformSide(nullptr);
        eng::MainQueue::clear();
    }
    RecordingPlatform side;
    Heard heard;
};

}  // namespace

TEST_F(SideAlone, AnswersReachTheInstalledReceiverOnTheMainQueue) {
    setPlatformCallbacks(&heard);
    side.script.confirmAnswer = 1;
    side.script.bannerWidth = 320;
    side.script.bannerHeight = 50;
    side.script.videoCoins = 7;
    PCShowConfirmDialog("t", "m");
    side.showBannerAd();
    side.watchVideoAd(0);
    EXPECT_TRUE(heard.log.empty()) << "answers wait for the main thread's queue";
    eng::MainQueue::drain();
    EXPECT_EQ(heard.log, (std::vector<std::string>{"confirm 1", "banner 320x50",
                                                   R"(coins {"type":"watch-video","coins":7})"}));
}

TEST_F(SideAlone, TheReceiverIsReadWhenTheAnswerArrives) {
    // An answer queued before the game installs its receiver still reaches it.
    side.script.confirmAnswer = 0;
    PCShowConfirmDialog("t", "m");
    setPlatformCallbacks(&heard);
    eng::MainQueue::drain();
    EXPECT_EQ(heard.log, (std::vector<std::string>{"confirm 0"}));
}

TEST_F(SideAlone, WithoutAReceiverAnswersAreDroppedQuietly) {
    ASSERT_FALSE(hasPlatformCallbacks());
    side.script.confirmAnswer = 1;
    PCShowConfirmDialog("t", "m");
    eng::MainQueue::drain();  // nothing to hear it, nothing to crash
    EXPECT_EQ(side.count("showConfirmDialog"), 1);
}

TEST_F(SideAlone, PassThroughCallsRecordTheirArguments) {
    PCTrackEvent("Level Started", R"({"level":3})");
    PCDownloadFile(nullptr, "/tmp/x", "a.zip");
    PCShare("MENU");
    EXPECT_EQ(side.methods(), (std::vector<std::string>{"trackEvent", "downloadFile", "shareEmail",
                                                        "trackFirebaseEvent", "trackEvent"}));
    EXPECT_EQ(side.lastArgs("downloadFile"), (std::vector<std::string>{"", "/tmp/x", "a.zip"}));
    EXPECT_EQ(side.lastArgs("trackFirebaseEvent"),
              (std::vector<std::string>{"share", R"({"share_triggered_by":"MENU"})"}));
}

// The desktop side too links without the game: its settings come from the configuration.
TEST_F(SideAlone, TheDesktopSideReadsTheConfiguration) {
    GameConfig::getInstance().osCode = 3;
    DesktopPlatform desktop;
    EXPECT_EQ(desktop.getOS(), 3);
    GameConfig::getInstance().resetToDefaults();
}

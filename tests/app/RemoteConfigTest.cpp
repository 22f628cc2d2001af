// RemoteConfigTest.cpp: the parameter document, list parameters, chests, bonus coins, deep links.
#include <gtest/gtest.h>

#include <climits>

#include "platform/PlatformBridge.h"
#include "tests/app/GameTestEnv.h"

// Feeds parameter documents and link strings to the game and checks what comes out: parameter
// values, posted dialog events, recorded platform calls and scene requests. A document given to
// handleRemoteConfig stays in force for later reads, so several tests load one first and then
// query or follow a link. The link table runs as a parameterized suite, while links that need
// stored state or argument checks have tests of their own.
class RemoteConfig : public GameTest {};

TEST_F(RemoteConfig, DefaultsThenTheWholeDocumentIsReplaced) {
    auto* f = FirebaseManager::getInstance();
    struct Case {
        const char* key;
        int value;
    } defaults[] = {{"expose_hint_cost", 20}, {"remove_hint_cost", 20}, {"solve_hint_cost", 35},
                    {"category_price", 200},  {"daily_quiz_price", 25}, {"starting_coin_amount", 100},
                    {"critical_update", 0},   {"rate_the_app", 1},      {"no_such_key", 0}};
    for (auto& c : defaults) EXPECT_EQ(f->getGameParamInt(c.key), c.value) << c.key;
    f->handleRemoteConfig(R"({"solve_hint_cost":50})");
    EXPECT_EQ(f->getGameParamInt("solve_hint_cost"), 50);
    // The default was 20. Reading 0 shows that a new document is not merged with the defaults: a
    // key it leaves out counts as absent.
    EXPECT_EQ(f->getGameParamInt("expose_hint_cost"), 0);
    // The first two do not parse; the last two are valid JSON but not objects. In each case the
    // document loaded before stays in force, so the cost is still 50.
    for (const char* bad : {"{oops", "", "[1,2]", "42"}) {
        f->handleRemoteConfig(bad);
        EXPECT_EQ(f->getGameParamInt("solve_hint_cost"), 50) << bad;
    }
    // init brings the defaults back, which is why the key dropped above reads 20 again.
    EXPECT_TRUE(f->init());
    EXPECT_EQ(f->getGameParamInt("expose_hint_cost"), 20);
}

TEST_F(RemoteConfig, DeeplyNestedDocumentIsRejectedWithoutCrashing) {
    auto* f = FirebaseManager::getInstance();
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    f->handleRemoteConfig(deep);  // parses iteratively; a valid object replaces the defaults
    // 0 and not the default 35: the document was accepted, and it has no such key.
    EXPECT_EQ(f->getGameParamInt("solve_hint_cost"), 0);
}

// Blanks around a number are ignored. A piece that is no number becomes 0 and keeps its place, so
// later entries do not shift: "1, x, 2" gives {1, 0, 2}. A trailing comma adds a last 0, yet an
// empty text gives an empty list. A value too large for int is clamped to INT_MAX.
TEST(IntLists, Parse) {
    struct Case {
        const char* text;
        std::vector<int> out;
    } cases[] = {
        {" 3, 7,12 ", {3, 7, 12}},
        {"", {}},
        {"1, 0, 0, 1", {1, 0, 0, 1}},
        {"1, x, 2", {1, 0, 2}},
        {"5,", {5, 0}},
        {"-4 , 8", {-4, 8}},
        {"99999999999", {INT_MAX}},
    };
    for (auto& c : cases) EXPECT_EQ(FirebaseManager::parseIntList(c.text), c.out) << '"' << c.text << '"';
}

TEST_F(RemoteConfig, ListParametersMustBeStrings) {
    auto* f = FirebaseManager::getInstance();
    f->handleRemoteConfig(R"({"bonus_coin_range":" 3, 7,12 ","chest_string":[0,1]})");
    EXPECT_EQ(f->getGameParamIntVtr("bonus_coin_range"), (std::vector<int>{3, 7, 12}));
    // A JSON array is not converted: it gives an empty list, just like a missing key.
    EXPECT_TRUE(f->getGameParamIntVtr("chest_string").empty());
    EXPECT_TRUE(f->getGameParamIntVtr("missing").empty());
}

// Entry n of the list belongs to level n, counted from 0, and only the value 1 means a chest, so
// the 2 in the last case gives none. The list must have exactly ten entries: with two or eleven,
// no level has a chest.
TEST_F(RemoteConfig, ChestStrings) {
    auto* f = FirebaseManager::getInstance();
    struct Case {
        const char* chests;
        std::vector<int> levels;
    } cases[] = {
        {"0,1,0,0,0,0,0,0,0,1", {1, 9}},
        {"0,1", {}},
        {"1,1,1,1,1,1,1,1,1,1,1", {}},
        {"", {}},
        {"2,1,0,0,0,0,0,0,0,0", {1}},
    };
    for (auto& c : cases) {
        f->handleRemoteConfig(std::string(R"({"chest_string":")") + c.chests + "\"}");
        std::vector<int> got;
        // Runs one past both ends, so levels -1 and 10 must answer false even with a full list.
        for (int l = -1; l <= 10; ++l)
            if (f->hasChestAt(l)) got.push_back(l);
        EXPECT_EQ(got, c.levels) << c.chests;
    }
}

TEST_F(RemoteConfig, ChestRewardedRecord) {
    auto* f = FirebaseManager::getInstance();
    EXPECT_FALSE(f->isChestRewarded("80s", 3));
    f->setChestRewarded("80s", 3, true);
    EXPECT_TRUE(store()->getBoolForKey("chest_rewarded_80s_3"));
    // The record is already written out when setChestRewarded returns, so it does not wait for a
    // later flush.
    EXPECT_FALSE(store()->hasPendingWrites());
}

TEST_F(RemoteConfig, BonusCoinScheduleModulo500) {
    // Positions run from 1 to 500, not from 0 to 499: a multiple of 500 maps to 500, and 730 maps
    // to 730 - 500 = 230.
    EXPECT_EQ(FirebaseManager::bonusSchedulePosition(1000), 500);
    EXPECT_EQ(FirebaseManager::bonusSchedulePosition(730), 230);
    auto* f = FirebaseManager::getInstance();
    EXPECT_FALSE(f->giveBonusCoins(500));  // empty schedule by default
    f->handleRemoteConfig(R"({"bonus_coin_schedule":"10, 230, 500"})");
    // With the schedule 10, 230, 500: 510 wraps to 10 and pays, 731 wraps to 231 and does not. A
    // count of 0 lands on position 500 and so pays as well.
    struct Case {
        int count;
        bool bonus;
    } cases[] = {{1000, true}, {730, true}, {230, true}, {10, true}, {510, true}, {731, false}, {0, true}, {499, false}};
    for (auto& c : cases) {
        // Without this, lastEvent would find the dialog of an earlier case and the cases without a
        // bonus would fail.
        events.clear();
        EXPECT_EQ(f->giveBonusCoins(c.count), c.bonus) << c.count;
        const PostedEvent* e = lastEvent(DIALOG_TRIGGER_NOTIFICATION);
        EXPECT_EQ(e != nullptr, c.bonus);
        if (e) EXPECT_EQ(e->text, "dialog-bonus-coins");
    }
}

TEST_F(RemoteConfig, CoinAnalytics) {
    auto* f = FirebaseManager::getInstance();
    f->earnCoins(12, false);
    // The parameters are compared as JSON text, so the order of the keys matters as well as their
    // values.
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent"),
              (std::vector<std::string>{"earn_virtual_currency", R"({"virtual_currency_name":"coins","value":12})"}));
    f->spendCoins("hint", 35);
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent"),
              (std::vector<std::string>{"spend_virtual_currency",
                                        R"({"item_name":"hint","virtual_currency_name":"coins","value":35})"}));
    f->spendCoins("a\"b", 1);  // written by a JSON writer: the quote is escaped
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent")[1],
              R"({"item_name":"a\"b","virtual_currency_name":"coins","value":1})");
}

// ---- deep links ---------------------------------------------------------------------------

struct LinkCase {
    const char* link;
    int sceneTag;                       // running scene
    std::vector<std::string> methods;   // platform calls, in order
    std::vector<std::string> requests;  // scene requests
    const char* dialog;                 // dialog trigger ("" none)
};

// Each link runs as a separate test with a fresh fixture, so the recorded calls and requests start
// out empty.
class Deeplinks : public GameTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Deeplinks, Act) {
    const LinkCase& c = GetParam();
    SceneHooks::get().runningSceneTag = [tag = c.sceneTag] { return tag; };
    // A ready video lets the /videoad40 case get past isVideoReady to watchVideoAd. It does not
    // complete, which keeps whatever follows a finished video out of the expected calls.
    platform().script.videoReady = true;
    platform().script.videoCompletes = false;
    handleDeeplink(c.link);
    // The whole list is compared, so an extra call or a changed order fails too.
    EXPECT_EQ(platform().methods(), c.methods);
    EXPECT_EQ(SceneHooks::get().requests, c.requests);
    const PostedEvent* e = lastEvent(DIALOG_TRIGGER_NOTIFICATION);
    EXPECT_EQ(e ? e->text : std::string(), c.dialog);
}

using S = std::vector<std::string>;
// Rows with empty lists and no dialog state that the link does nothing. The scene tag can decide:
// /dailyquiz acts from scene 1 but not from 5, /achievements from 4 but not from 6. /ratetheapp is
// also the start of /ratetheappdialog, yet the two must act differently. A category that is a
// relative path is refused, and "login" without its slash is not recognised.
INSTANTIATE_TEST_SUITE_P(
    Links, Deeplinks,
    ::testing::Values(LinkCase{"/videoad40", 1, S{"isVideoReady", "watchVideoAd"}, S{}, ""},
                      LinkCase{"/category/80s", 1, S{}, S{"lobby:80s"}, ""},
                      LinkCase{"/category/../../x", 1, S{}, S{}, ""},
                      LinkCase{"/login", 1, S{"connectFB"}, S{}, ""},
                      LinkCase{"/share", 1, S{"shareEmail", "trackFirebaseEvent", "trackEvent"}, S{}, ""},
                      LinkCase{"/ratetheapp", 1, S{"onRateApp", "trackFirebaseEvent", "trackEvent"}, S{}, ""},
                      LinkCase{"/ratetheappdialog", 1, S{}, S{}, "dialog-rate"},
                      LinkCase{"/dailyquiz", 1, S{}, S{"dailyquiz"}, ""},
                      LinkCase{"/dailyquiz", 5, S{}, S{}, ""},
                      LinkCase{"/achievements", 4, S{}, S{"achievements"}, ""},
                      LinkCase{"/achievements", 6, S{}, S{}, ""},
                      LinkCase{"/interstitial", 1, S{"showFullscreenAd"}, S{}, ""},
                      LinkCase{"/somethingelse", 1, S{}, S{}, ""},
                      LinkCase{"login", 1, S{}, S{}, ""},
                      LinkCase{"", 1, S{}, S{}, ""}));

// The digits after /videoad are the reward. A missing, non-numeric or negative amount gives 0, and
// one too large for int gives INT_MAX. The purpose is set to coins in every case, even when the
// amount is 0.
TEST_F(RemoteConfig, VideoadStoresTheRewardAmount) {
    struct Case {
        const char* link;
        int coins;
    } cases[] = {{"/videoad40", 40}, {"/videoad", 0}, {"/videoadabc", 0}, {"/videoad-5", 0}, {"/videoad99999999999", INT_MAX}};
    for (auto& c : cases) {
        handleDeeplink(c.link);
        EXPECT_EQ(MpbGame::getInstance()->getRewardCoinForVideoAd(), c.coins) << c.link;
        EXPECT_EQ(MpbGame::getInstance()->getWatchVideoFor(), WATCH_VIDEO_FOR_COINS);
    }
}

TEST_F(RemoteConfig, ShareLinkArguments) {
    handleDeeplink("/share");
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent"),
              (std::vector<std::string>{"share", R"({"share_triggered_by":"DEEPLINK"})"}));
    handleDeeplink("/interstitial");
    // The first argument carries its own quotation marks, as a JSON string does. Taking the last
    // call requires that the link records nothing after showing the ad.
    EXPECT_EQ(platform().calls().back().args, (std::vector<std::string>{"\"DEEPLINK\"", "true"}));
}

TEST_F(RemoteConfig, RateDialogLinkNeedsTheSwitch) {
    // This document turns the switch off; under the defaults, where it is 1, the same link posts
    // dialog-rate.
    FirebaseManager::getInstance()->handleRemoteConfig(R"({"rate_the_app":0})");
    handleDeeplink("/ratetheappdialog");
    EXPECT_EQ(lastEvent(DIALOG_TRIGGER_NOTIFICATION), nullptr);
}

TEST_F(RemoteConfig, InterstitialOnlyWithAds) {
    // The link table follows the same link with this flag untouched and expects the ad call; with
    // false stored there must be none.
    store()->setBoolForKey("ad", false);
    handleDeeplink("/interstitial");
    EXPECT_EQ(platform().count("showFullscreenAd"), 0);
}

// PlatformBridge.cpp: the PC* calls with their game-side rules, the handle* callbacks, and the
// receiver that routes every platform side's answers to them.
#include "platform/PlatformBridge.h"

#include <cstdio>

#include "app/FirebaseManager.h"
#include "app/GameEvents.h"
#include "app/SceneHooks.h"
#include "content/JsonRead.h"
#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCallbacks.h"
#include "platform/PlatformSide.h"
#include "privacy/DataCollectionManager.h"
#include "rewards/Achievements.h"
#include "sync/SyncHelper.h"

namespace {

// The handle* callbacks as the receiver of the platform side's answers.
class GameCallbacks : public PlatformCallbacks {
public:
    // Each override only forwards to the free function of the matching name, where the rules live.
    // The class holds no state, so one shared instance is enough for the whole program.
    void fbConnectSuccess() override { handleFBConnectSuccess(); }
    void fbAuthParams(const std::string& json) override { handleFBAuthParams(json); }
    void giveMoreCoins(const std::string& json) override { handleGiveMoreCoins(json); }
    void videoAvailabilityChanged(bool available) override { handleVideoAvailabilityChanged(available); }
    void bannerAdLoaded(int width, int height) override { handleBannerAdLoaded(width, height); }
    void confirmAction(int value) override { handleConfirmAction(value); }
    void downloadProgress(const std::string& fileName, int percent) override {
        handleDownloadProgress(fileName, percent);
    }
    void achievementUnlocked(const std::string& achievementId) override { handleAchievementUnlocked(achievementId); }
    void promptConsent() override { handlePromptConsent(); }
    void collectUserData(const std::string& a, const std::string& b, const std::string& c) override {
        handleCollectUserData(a, b, c);
    }
    void remoteConfig(const std::string& json) override { handleRemoteConfig(json); }
    void deeplink(const std::string& link) override { handleDeeplink(link); }
};

// Outgoing calls in this file reach the platform through here, so a receiver is in place before
// the side can answer.
PlatformSide* side() {
    installBridgeCallbacks();
    return getPlatformSide();
}

}  // namespace

void installBridgeCallbacks() {
    // Static because setPlatformCallbacks keeps the bare pointer and does not own it. A receiver
    // that is already installed stays, and in that case the tutorial hook below is not set here
    // either.
    static GameCallbacks callbacks;
    if (hasPlatformCallbacks()) return;
    setPlatformCallbacks(&callbacks);
    // The banner waits for the tutorial; the content layer only says when that is done.
    PuzzleHelper::setTutorialShownHook([] { PCShowBanner(); });
}

// ---- outgoing ------------------------------------------------------------------------------

void PCShowBanner() {
    MpbGame* game = MpbGame::getInstance();
    if (game->getIsBannerShowing()) return;
    if (!PuzzleHelper::getInstance()->isTutorialHintShown()) return;
    if (!game->isAd()) return;
    side()->showBannerAd();
    // The flag records that a banner was asked for, not that one has loaded; its size arrives
    // later through handleBannerAdLoaded. Until PCHideBanner clears the flag, further show calls
    // return early.
    game->setIsBannerShowing(true);
}

void PCHideBanner() {
    MpbGame* game = MpbGame::getInstance();
    if (!game->getIsBannerShowing()) return;
    // Takes back the size that handleBannerAdLoaded stored, so no banner size is left over once
    // the banner is gone.
    game->setBannerAdSize(eng::Size(0, 0));
    side()->hideBaneerAd();
    game->setIsBannerShowing(false);
}

void PCShowFullscreenAd(const std::string& placement, bool flag) {
    if (!MpbGame::getInstance()->isAd()) return;
    side()->showFullscreenAd(placement, flag);
}

void PCWatchVideoAd(WATCH_VIDEO_FOR purpose) {
    // Stored before either branch, because the reward message built below carries only a type and
    // a value and does not say what the video was for.
    MpbGame::getInstance()->setWatchVideoFor(purpose);
    if (PCIsVideoReady(purpose)) {
        side()->watchVideoAd(static_cast<int>(purpose));
        return;
    }
    // With no video ready, the reward handler is called at once with value 0. It is the same
    // handler that handleGiveMoreCoins feeds, so the request is answered along the usual path.
    MpbGame::getInstance()->giveRewardsHandler(R"({"type":"watch-video","value":0})");
}

// The side takes a plain int, so the numeric values of WATCH_VIDEO_FOR are part of the agreement
// with it, and reordering the enum would change what it is asked.
bool PCIsVideoReady(WATCH_VIDEO_FOR purpose) { return side()->isVideoReady(static_cast<int>(purpose)); }

void PCFBLogout() {
    // The session ends on this side too: no further request carries the old account's token.
    SyncHelper::getInstance()->logout();
    side()->fbLogout();
}

// ---- rules ---------------------------------------------------------------------------------

namespace bridge_rules {

// Four files, matched by exact name, report only their end: metadata.json at 100 gives
// DailyQuizStatus with ok true, at -1 the same target with ok false, and at 40 the target None.
// Any other name gives ProgressToBoth at every percent, 100 and -1 included, and there ok keeps
// its default and means nothing.
DownloadRoute routeDownload(const std::string& name, int percent) {
    DownloadRoute r;
    const bool daily = name == "metadata.json" || name == "smileypack_webp.zip";
    const bool remote = name == "iconpack_webp.zip" || name == "category-metadata.json";
    if (daily || remote) {
        if (percent == -1 || percent == 100) {
            r.target = daily ? DownloadRoute::DailyQuizStatus : DownloadRoute::RemoteCategoryStatus;
            r.ok = percent == 100;
        }
        return r;
    }
    r.target = DownloadRoute::ProgressToBoth;
    return r;
}

// The outputs are written only after both members have passed, so a false result leaves them
// untouched. Empty strings are accepted. The explicit lengths keep a zero byte inside a value from
// cutting it short.
bool parseAuthParams(const std::string& json, std::string& uid, std::string& atkn) {
    rapidjson::Document d;
    if (!jsonread::parse(d, json) || !d.IsObject()) return false;
    const rapidjson::Value* u = jsonread::member(d, "uid");
    const rapidjson::Value* t = jsonread::member(d, "atkn");
    if (!u || !t || !u->IsString() || !t->IsString()) return false;
    uid.assign(u->GetString(), u->GetStringLength());
    atkn.assign(t->GetString(), t->GetStringLength());
    return true;
}

const char* confirmAnswer(int value) { return value == 1 ? "yes" : "no"; }

}  // namespace bridge_rules

// ---- incoming ------------------------------------------------------------------------------

void handleFBConnectSuccess() {
    // A repeated report from a player who is already logged in is dropped here, so it tracks no
    // second login event.
    if (MpbGame::getInstance()->isFBLogined()) return;
    MpbGame::getInstance()->setFBLoginSuccess();
    PCTrackEvent("Facebook Login", "");
}

void handleFBAuthParams(const std::string& json) {
    std::string uid, atkn;
    // A message that does not parse is ignored, and the sync session stays as it was.
    if (bridge_rules::parseAuthParams(json, uid, atkn)) SyncHelper::getInstance()->init(uid, atkn);
}

void handleGiveMoreCoins(const std::string& json) { MpbGame::getInstance()->giveRewardsHandler(json.c_str()); }

void handleVideoAvailabilityChanged(bool available) { MpbGame::getInstance()->setVideoAvailability(available); }

void handleBannerAdLoaded(int width, int height) {
    if (!MpbGame::getInstance()->isAd()) return;
    MpbGame::getInstance()->setBannerAdSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));
}

void handleConfirmAction(int value) {
    // Four bytes hold the longer answer, "yes", and its terminator exactly; a longer word would be
    // cut off. The buffer ends with this function, so a listener that needs the answer later must
    // copy it.
    char answer[4];
    std::snprintf(answer, sizeof answer, "%s", bridge_rules::confirmAnswer(value));
    GameEvents::post(CONFIRM_DIALOG_NOTIFICATION, answer);
}

void handleDownloadProgress(const std::string& fileName, int percent) {
    using R = bridge_rules::DownloadRoute;
    const R r = bridge_rules::routeDownload(fileName, percent);
    switch (r.target) {
        case R::DailyQuizStatus:
            DailyQuizHelper::getInstance()->handleDownloadStatus(fileName, r.ok);
            break;
        case R::RemoteCategoryStatus:
            RemoteCategoryHelper::getInstance()->handleDownloadStatus(fileName, r.ok);
            break;
        case R::ProgressToBoth:
            // The route does not tell whose file this is, so both helpers get the report with its
            // name and have to pick out their own.
            DailyQuizHelper::getInstance()->handleDownloadProgress(fileName, percent);
            RemoteCategoryHelper::getInstance()->handleDownloadProgress(fileName, percent);
            break;
        case R::None:
            break;
    }
}

void handleAchievementUnlocked(const std::string& achievementId) {
    Achievements::getInstance()->setUnlocked(achievementId, true);
    if (achievementId == "like_fb") PCTrackEvent("Facebook Like", "");
}

void handlePromptConsent() {
    auto* s = eng::SettingsStore::getInstance();
    s->setBoolForKey("show_terms", true);
    s->setBoolForKey("consent_dialog_shown", true);
    // The flags are written out before the dialog is requested, so they do not depend on how or
    // when the dialog ends.
    s->flush();
    MpbGame* game = MpbGame::getInstance();
    // The request goes out at once only after the splash has finished. Before that, just the
    // pending flag is left for the game to act on.
    if (game->isSplashFinished)
        SceneHooks::get().requestPrivacy(false);
    else
        game->isConsentPromptPending = true;
}

void handleCollectUserData(const std::string& a, const std::string& b, const std::string& c) {
    DataCollectionManager::getInstance()->sendUserData(a, b, c);
}

void handleRemoteConfig(const std::string& json) { FirebaseManager::getInstance()->handleRemoteConfig(json); }

void handleDeeplink(const std::string& link) {
    // The parameters' owner reads the link; the ads it may ask for have rules of their own.
    const FirebaseManager::DeeplinkAd ad = FirebaseManager::getInstance()->handleDeeplink(link);
    switch (ad.kind) {
        case FirebaseManager::DeeplinkAd::VideoForCoins:
            // The coin amount has to be set before the video call, because with no video ready
            // PCWatchVideoAd runs the reward handler before it returns.
            MpbGame::getInstance()->setRewardCoinForVideoAd(ad.coins);
            PCWatchVideoAd(WATCH_VIDEO_FOR_COINS);
            break;
        case FirebaseManager::DeeplinkAd::Interstitial:
            // Goes through the PC* call rather than straight to the side, so a link cannot show a
            // fullscreen ad when isAd is false.
            PCShowFullscreenAd("DEEPLINK", true);
            break;
        case FirebaseManager::DeeplinkAd::None:
            break;
    }
}

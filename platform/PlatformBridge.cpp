// PlatformBridge.cpp: the PC* calls with their game-side rules, and the handle* callbacks.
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
#include "platform/PlatformSide.h"
#include "privacy/DataCollectionManager.h"
#include "rewards/Achievements.h"
#include "sync/SyncHelper.h"

namespace {
PlatformSide* side() { return getPlatformSide(); }
}  // namespace

// ---- outgoing ------------------------------------------------------------------------------

int PCGetOS() { return side()->getOS(); }

bool PCIsInternetAvailable() { return side()->isInternetAvailable(); }

void PCHapticFeedback(int kind) { side()->performHapticFeedback(kind); }

std::string PCGetCountryCode() { return side()->getCountryCode(); }

void PCShowConfirmDialog(const char* title, const char* message) {
    side()->showConfirmDialog(title ? title : "", message ? message : "");
}

void PCShowBanner() {
    MpbGame* game = MpbGame::getInstance();
    if (game->getIsBannerShowing()) return;
    if (!PuzzleHelper::getInstance()->isTutorialHintShown()) return;
    if (!game->isAd()) return;
    side()->showBannerAd();
    game->setIsBannerShowing(true);
}

void PCHideBanner() {
    MpbGame* game = MpbGame::getInstance();
    if (!game->getIsBannerShowing()) return;
    game->setBannerAdSize(eng::Size(0, 0));
    side()->hideBaneerAd();
    game->setIsBannerShowing(false);
}

void PCShowFullscreenAd(const std::string& placement, bool flag) {
    if (!MpbGame::getInstance()->isAd()) return;
    side()->showFullscreenAd(placement, flag);
}

void PCWatchVideoAd(WATCH_VIDEO_FOR purpose) {
    MpbGame::getInstance()->setWatchVideoFor(purpose);
    if (PCIsVideoReady(purpose)) {
        side()->watchVideoAd(static_cast<int>(purpose));
        return;
    }
    MpbGame::getInstance()->giveRewardsHandler(R"({"type":"watch-video","value":0})");
}

bool PCIsVideoReady(WATCH_VIDEO_FOR purpose) { return side()->isVideoReady(static_cast<int>(purpose)); }

void PCFBConnect() { side()->connectFB(); }

void PCFBLogout() {
    // The session ends on this side too: no further request carries the old account's token.
    SyncHelper::getInstance()->logout();
    side()->fbLogout();
}

bool PCIsFBConnected() { return side()->isFBConnected(); }

void PCFBLike() { side()->likeFB(); }

void PCFollowOnTwitter() { side()->followTwitter(); }

void PCShare(const std::string& triggeredBy) {
    if (!side()->shareEmail()) return;
    rapidjson::Document d;
    d.SetObject();
    d.AddMember("share_triggered_by",
                rapidjson::Value(triggeredBy.c_str(), static_cast<rapidjson::SizeType>(triggeredBy.size()),
                                 d.GetAllocator()),
                d.GetAllocator());
    PCTrackFirebaseEvent("share", jsonread::write(d));
    PCTrackEvent("Share Clicked", "");
}

void PCRateApp() {
    side()->onRateApp();
    PCTrackFirebaseEvent("rate_the_app", "");
    PCTrackEvent("Rate the App", "");
}

void PCSupportEmail(const std::string& text) { side()->supportEmail(text); }

void PCTrackEvent(const std::string& name, const std::string& params) { side()->trackEvent(name, params); }

void PCTrackFirebaseEvent(const std::string& name, const std::string& params) {
    side()->trackFirebaseEvent(name, params);
}

void PCDownloadFile(const char* url, const char* destination, const char* fileName) {
    side()->downloadFile(url ? url : "", destination ? destination : "", fileName ? fileName : "");
}

void PCDownloadFileFromAWS(const char* key, const char* destination) {
    side()->downloadFileFromAWS(key ? key : "", destination ? destination : "");
}

void PCNotifyConsent(int consent) { side()->notifyConsent(consent); }

void PCRequestData() { side()->requestUserData(); }

bool PCIsUpdateAvailable() { return side()->isUpdateAvailable(); }

// ---- rules ---------------------------------------------------------------------------------

namespace bridge_rules {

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
    if (MpbGame::getInstance()->isFBLogined()) return;
    MpbGame::getInstance()->setFBLoginSuccess();
    PCTrackEvent("Facebook Login", "");
}

void handleFBAuthParams(const std::string& json) {
    std::string uid, atkn;
    if (bridge_rules::parseAuthParams(json, uid, atkn)) SyncHelper::getInstance()->init(uid, atkn);
}

void handleGiveMoreCoins(const std::string& json) { MpbGame::getInstance()->giveRewardsHandler(json.c_str()); }

void handleVideoAvailabilityChanged(bool available) { MpbGame::getInstance()->setVideoAvailability(available); }

void handleBannerAdLoaded(int width, int height) {
    if (!MpbGame::getInstance()->isAd()) return;
    MpbGame::getInstance()->setBannerAdSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));
}

void handleConfirmAction(int value) {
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
    s->flush();
    MpbGame* game = MpbGame::getInstance();
    if (game->isSplashFinished)
        SceneHooks::get().requestPrivacy(false);
    else
        game->isConsentPromptPending = true;
}

void handleCollectUserData(const std::string& a, const std::string& b, const std::string& c) {
    DataCollectionManager::getInstance()->sendUserData(a, b, c);
}

void handleRemoteConfig(const std::string& json) { FirebaseManager::getInstance()->handleRemoteConfig(json); }

void handleDeeplink(const std::string& link) { FirebaseManager::getInstance()->handleDeeplink(link); }

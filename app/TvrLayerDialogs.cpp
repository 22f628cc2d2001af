// TvrLayerDialogs.cpp: the dialogs any scene may open, the side-menu and event callbacks, and
// the banner strip.
#include <cstring>

#include "app/FirebaseManager.h"
#include "app/GameConfig.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/SceneHooks.h"
#include "app/TvrLayer.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/services/OpenUrl.h"
#include "platform/PlatformCalls.h"
#include "privacy/CriticalUpdate.h"
#include "privacy/DataSettings.h"
#include "privacy/MoreApps.h"
#include "privacy/Support.h"
#include "rewards/AchievementPopup.h"
#include "rewards/Achievements.h"
#include "rewards/BonusCoins.h"
#include "rewards/EnjoyCoins.h"
#include "rewards/Rate.h"
#include "rewards/TodayReward.h"

namespace {
// The strip is looked up by this name and no member points to it, so a child carrying the name is
// the only record that the banner strip is up.
constexpr const char* kBannerName = "banner-space";

// Creates the dialog on first use and adds it at the given z-order; later calls reuse it.
template <class T, class Make>
T* lazyDialog(eng::Node* layer, eng::Ptr<T>& slot, int z, Make make) {
    // The slot keeps the dialog between calls, so a second request shows the same instance again.
    // If make() gives null, nothing is added, the caller skips show(), and the next request tries
    // to create it once more.
    if (!slot) {
        slot = make();
        if (slot) layer->addChild(slot, z);
    }
    return slot.get();
}
}  // namespace

// Most entries open a dialog on this layer; HOME changes scene and ACHIEVEMENTS goes through
// SceneHooks. Other event values do nothing.
void TvrLayer::slideMenuActionCallback(SlideMenu::EventType type) {
    switch (type) {
        case SlideMenu::HOME: showLobbyScene(0); break;
        case SlideMenu::ACHIEVEMENTS: SceneHooks::get().requestAchievements(); break;
        case SlideMenu::SUPPORT: showSupportDialog(true); break;
        case SlideMenu::MORE_APPS: showMoreAppsPage(true); break;
        case SlideMenu::RATE: showRateDialog(true); break;
        case SlideMenu::DATA_SETTINGS: showDataSettingsDialog(true); break;
        default: break;
    }
}

// The event is ignored and the total is read from the game, so a sender needs no payload. A layer
// without a coin label skips the update.
void TvrLayer::coinsChangedCallback(eng::EventCustom*) {
    if (coinLabel_) coinLabel_->setString(game->getCoinsGrouped());
}

void TvrLayer::dialogTriggerCallback(eng::EventCustom* event) {
    const char* data = event ? static_cast<const char*>(event->getUserData()) : nullptr;
    // A missing event or payload opens nothing, and so does a name that matches none of those
    // below.
    if (!data) return;
    // The sender's buffer holds at most 29 characters and a NUL.
    std::string name(data, strnlen(data, 30));
    if (name == "dialog-rate")
        showRateDialog(true);
    else if (name == "dialog-enjoy-coins")
        showEnjoyCoinsDialog(true);
    else if (name == "dialog-bonus-coins")
        awardBonusCoins();
}

void TvrLayer::showUnlockedAchievement(eng::Ref*) {
    std::string id = achievements->getShowPendingAchievementId();
    showAchievementPopup(id);
}

void TvrLayer::removeAdsCallback(eng::EventCustom* event) {
    // A null event is a direct call to match the strip to the present banner: it is added if the
    // banner has a width or height and no strip is up. This path never removes one.
    if (!event) {
        eng::Size banner = game->getBannerAdSize();
        if ((banner.width != 0 || banner.height != 0) && !getChildByName(kBannerName)) setBannerFrameVisible(true);
        return;
    }
    const char* data = static_cast<const char*>(event->getUserData());
    if (!data) return;
    if (std::strcmp(data, "show-button") == 0) {
        // setBannerFrameVisible(true) adds a strip without looking for an earlier one, so the
        // check has to be made here or a repeated "show-button" would stack a second.
        if (!getChildByName(kBannerName)) setBannerFrameVisible(true);
    } else if (std::strcmp(data, "hide-button") == 0) {
        setBannerFrameVisible(false);
    }
}

void TvrLayer::setBannerFrameVisible(bool visible) {
    if (!visible) {
        // Hiding with no strip up is harmless.
        if (getChildByName(kBannerName)) removeChildByName(kBannerName);
        return;
    }
    const float frameHeight = eng::Director::getInstance()->getFrameSize().height;
    // The banner height is in frame units and the strip in the layer's, so it is scaled by
    // visibleHeight / frameHeight, plus 5 units of margin. A banner of 128 on a 2048 frame with a
    // visible height of 1024 gives 64 + 5 = 69.
    const float h = 5 + game->getBannerAdSize().height / frameHeight * visibleHeight;
    auto strip = eng::LayerColor::create(eng::Color4B{0, 0, 0, 255}, visibleWidth, h);
    strip->setName(kBannerName);
    strip->setPosition(eng::Vec2(0, 0));
    addChild(strip, kZBanner);
}

void TvrLayer::showTodayRewardDialog(bool animated) {
    if (auto* d = lazyDialog(this, todayReward_, kZTop, [] { return TodayReward::create(); })) d->show(animated);
}

void TvrLayer::showSupportDialog(bool animated) {
    if (auto* d = lazyDialog(this, support_, kZTop, [] { return Support::createDialog(); })) d->show(animated);
}

void TvrLayer::showRateDialog(bool animated) {
    if (auto* d = lazyDialog(this, rate_, kZTop, [] { return Rate::create(); })) d->show(animated);
}

void TvrLayer::showDataSettingsDialog(bool animated) {
    if (auto* d = lazyDialog(this, dataSettings_, kZTop, [] { return DataSettings::create(); })) d->show(animated);
}

void TvrLayer::showUpdateDialog(bool animated) {
    if (auto* d = lazyDialog(this, criticalUpdate_, kZTop, [] { return CriticalUpdate::createDialog(); }))
        d->show(animated);
}

// One popup serves every achievement: it is reused and handed the new id on each show.
void TvrLayer::showAchievementPopup(const std::string& id) {
    if (auto* d = lazyDialog(this, achievementPopup_, kZTop, [] { return AchievementPopup::create(); })) d->show(id);
}

void TvrLayer::showEnjoyCoinsDialog(bool animated) {
    // Written out instead of using lazyDialog because the callback must be registered just once,
    // when the dialog is created.
    if (!enjoyCoins_) {
        enjoyCoins_ = EnjoyCoins::create();
        if (!enjoyCoins_) return;
        addChild(enjoyCoins_, kZEnjoyCoins);
        // The lambda captures nothing, so it holds no pointer to this layer.
        enjoyCoins_->registerCallback([](EnjoyCoins::EventType t) {
            if (t == 0) GameEvents::post(COINS_CHANGED_NOTIFICATION);
        });
    }
    // Done on every show, not just the first, and after the null check, so a failed creation
    // leaves the menu enabled.
    if (slideMenu_) slideMenu_->setEnabled(false, false);
    enjoyCoins_->show(animated);
}

void TvrLayer::showMoreAppsPage(bool animated) {
    // Tracked before the branch, so both the browser and the in-game page count as a click.
    PCTrackEvent("More Apps Clicked", "");
    if (PCGetOS() == 3) {
        // The alternative store lists the maker's apps on its own page, in the browser.
        const std::string& url = GameConfig::getInstance().moreAppsUrl;
        // rfind with position 0 tests only the start of the string. An empty address or another
        // scheme opens nothing, and the in-game page is not used instead.
        if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) eng::OpenUrl::open(url);
        return;
    }
    if (auto* p = lazyDialog(this, moreApps_, kZTop, [] { return MoreApps::create(); })) p->show(animated);
}

void TvrLayer::awardBonusCoins() {
    // No slot here: each award creates a new object, with this layer passed to create().
    if (auto b = BonusCoins::create(this)) b->show();
}

// LobbyUnlock.cpp: locked categories (coins and the social login), downloads and deep links.
#include <cstdio>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/services/MessageBox.h"
#include "menus/LobbyScene.h"
#include "platform/PlatformCalls.h"
#include "rewards/Achievements.h"
#include "sync/SyncHelper.h"

namespace {
// Takes a locked, missing or deep-linked category to the point where it can be played: the unlock
// dialog, the payment or the social unlock, the download if the content is not there yet, then the
// entry animation. The three dialogs are made on first use and kept as members and children of the
// lobby, so later requests reuse them. Opening goes through PuzzleHelper::init, and the animation
// starts only if that succeeds. Openings that follow an unlock or a download are scheduled on the
// lobby half a second later; a deep link opens at once.
constexpr const char* kNoInternet = "Connect to WIFI or Data Network.";
}

// The connection test comes first, so a remote category gets a message instead of a dialog while
// offline. If a dialog cannot be created its member stays null, and the next request tries again.
void LobbyScene::showUnlockDialog(const std::string& id) {
    if (!PCIsInternetAvailable() && puzzleHelper_->isCategoryRemote(id)) {
        eng::MessageBox::show("Internet required to unlock category.", kNoInternet);
        return;
    }
    if (id == "social") {
        if (!social_) {
            social_ = SocialUnlock::createDialog();
            if (!social_) return;
            addChild(social_, 1006);
        }
        social_->show();
        return;
    }
    if (!unlock_) {
        unlock_ = CategoryUnlock::createDialog(
            [this](CategoryUnlock::EventType e, const std::string& cid) { unlockDialogCallback(e, cid); });
        if (!unlock_) return;
        addChild(unlock_, 1006);
    }
    unlock_->show(id);
}

void LobbyScene::unlockDialogCallback(CategoryUnlock::EventType event, const std::string& id) {
    if (event == CategoryUnlock::EventType::UNLOCK_WITH_COINS) unlockCategoryUsingCoins(id);
}

void LobbyScene::unlockCategoryUsingCoins(const std::string& id) {
    // Read once, so that the amount charged and the amount reported to spendCoins are the same.
    const int price = FirebaseManager::getInstance()->getGameParamInt("category_price");
    eng::Sprite* tile = tileFor(id);
    if (tile)
        if (auto* lock = tile->getChildByName("lock")) lock->setVisible(false);
    puzzleHelper_->setCategoryUnlocked(id);
    Achievements::getInstance()->checkAchievementsAboutCategoryUnlock();
    game->addCoins(-price, true);
    FirebaseManager::getInstance()->spendCoins("category_unlock", price);
    {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        w.StartObject();
        w.Key("Category Name"), w.String(id.c_str());
        w.Key("Unlocked With"), w.String("Coins");
        // Counted after setCategoryUnlocked, so the total is meant to include this category; the
        // balance below is likewise read after the price was taken.
        w.Key("Total Unlocked Categories"), w.Int(puzzleHelper_->getUnlockedcatgoriesCount());
        w.EndObject();
        PCTrackEvent("Category Unlocked", sb.GetString());
    }
    {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        w.StartObject();
        w.Key("category_name"), w.String(id.c_str());
        w.Key("coin_balance"), w.Int(game->getCoins());
        w.EndObject();
        PCTrackFirebaseEvent("category_unlocked", sb.GetString());
    }
    const bool remote = puzzleHelper_->isCategoryRemote(id);
    if (!remote || remoteCategoryHelper_->isCategoryDownloaded(id)) {
        // The id is copied into the closure because the caller's string may be gone when the timer
        // fires.
        scheduleOnce([this, id](float) { openCategoryTile(id, true); }, 0.5f, "open unlocked category");
        SyncHelper::getInstance()->syncGameState(false);
    } else {
        showDownloadCategoryDialog(id);
    }
}

void LobbyScene::openCategoryTile(const std::string& id, bool load) {
    eng::Sprite* tile = tileFor(id);
    // The tile is tested first, so an id without a tile never makes the puzzle helper switch
    // category.
    if (tile && puzzleHelper_->init(id, load)) showLevelEntryAnim(tile);
}

void LobbyScene::showDownloadCategoryDialog(const std::string& id) {
    if (!PCIsInternetAvailable()) {
        eng::MessageBox::show("Internet required to download category.", kNoInternet);
        return;
    }
    // A completed category opens with load off and starts no download.
    if (puzzleHelper_->getLevel(id) == LobbyRules::kCompletedLevel) {
        openCategoryTile(id, false);
        return;
    }
    if (!download_) {
        download_ = DownloadCategory::createDialog();
        if (!download_) return;
        // Set once for the life of the dialog, so it takes the category from its argument and not
        // from the id of the call that created it.
        download_->setCompletionCallback([this](const std::string& cid) {
            if (!tileFor(cid)) return;
            scheduleOnce([this, cid](float) { openCategoryTile(cid, true); }, 0.5f, "open downloaded category");
        });
        addChild(download_, 1006);
    }
    remoteCategoryHelper_->downloadCategoryData(id);
    download_->show(id);
}

void LobbyScene::openDeepLinkedCategory() {
    const std::string id = categoryId_;
    if (puzzleHelper_->isCategoryLocked(id)) {
        showUnlockDialog(id);
        return;
    }
    eng::Sprite* tile = tileFor(id);
    if (!tile) return;
    bool load = true;
    // Completion is tested before the download state: a completed remote category opens even when
    // its files are absent.
    if (puzzleHelper_->getLevel(id) == LobbyRules::kCompletedLevel) {
        load = false;
    } else if (puzzleHelper_->isCategoryRemote(id) && !remoteCategoryHelper_->isCategoryDownloaded(id)) {
        showDownloadCategoryDialog(id);
        return;
    }
    if (puzzleHelper_->init(id, load)) showLevelEntryAnim(tile);
}

void LobbyScene::socialUnlockedCallback(eng::EventCustom*) {
    eng::Sprite* tile = tileFor("social");
    if (tile)
        if (auto* lock = tile->getChildByName("lock")) lock->setVisible(false);
    // Without a social dialog in this lobby only the lock is hidden; the sound, the sync and the
    // opening are skipped.
    if (!social_) return;
    game->playSound("sounds/CrossWord_Unlock.mp3");
    SyncHelper::getInstance()->syncGameState(false);
    scheduleOnce([this](float) { openCategoryTile("social", true); }, 0.5f, "open social category");
}

void LobbyScene::lobbyReloadCallback(eng::EventCustom*) {
    // The empty id drops any deep link, so a reload does not open that category again.
    eng::Director::getInstance()->replaceScene(LobbyScene::createScene(""));
}

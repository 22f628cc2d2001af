// LobbyScene.h: the category lobby: the daily quiz panel and one tile per category in a
// scrolling grid, the unlock and download paths, the first-run hint overlays and the greeting
// on entry.
#pragma once
#include <string>
#include <vector>

#include "app/TvrLayer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "menus/CategoryUnlock.h"
#include "menus/DownloadCategory.h"
#include "menus/LobbyRules.h"
#include "menus/SocialUnlock.h"

class PuzzleHelper;
class DailyQuizHelper;
class RemoteCategoryHelper;

class LobbyScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 1;
    static constexpr float kTopMargin = LobbyRules::kTopMargin;
    // Hint overlay nodes, by tag.
    static constexpr int kTagTooltip = 1000, kTagOk = 1001, kTagShade = 1002, kTagTileBack = 1003,
                         kTagTileCopy = 1004, kTagShadeBottom = 1005;
    static constexpr int kTagCountdown = 123;

    static eng::Ptr<eng::Scene> createScene(const std::string& categoryId);
    static eng::Ptr<LobbyScene> create(const std::string& categoryId);
    const char* getClassName() const override { return "LobbyScene"; }

    bool init(const std::string& categoryId);
    void loadCategories();
    void onEnter() override;
    void onExit() override;
    void onTouch(eng::Node* node) override;
    void onBackButtonPressed() override;
    void showTutorialScene();

    // Tiles (LobbyScene.cpp).
    void addTouchEventsToCategory(eng::Ref* sender, eng::Widget::TouchEventType type);
    void onTouchCategory(eng::Sprite* tile);
    void revertTouchChanges(eng::Sprite* tile);
    void showLevelEntryAnim(eng::Sprite* tile);
    void showLevelScene(float);
    void showGridScene(float);

    // Locked, social and remote categories (LobbyUnlock.cpp).
    void showUnlockDialog(const std::string& id);
    void unlockDialogCallback(CategoryUnlock::EventType event, const std::string& id);
    void unlockCategoryUsingCoins(const std::string& id);
    void showDownloadCategoryDialog(const std::string& id);
    void openDeepLinkedCategory();
    void socialUnlockedCallback(eng::EventCustom* event);
    void lobbyReloadCallback(eng::EventCustom* event);

    // The daily quiz panel (LobbyPanel.cpp).
    void showDailyQuizFrame(float y);
    void updateCountdown(float);

    // First-run hint overlays (LobbyOverlays.cpp).
    void showTutorialHowToPlayCategory();
    void showTutorialHowToUnlockCatgory();
    void showTutorialHowToPlayDailyQuiz();

    // Read access for tests.
    const std::vector<std::string>& getTileOrder() const { return order_; }
    const std::vector<eng::Ptr<eng::Sprite>>& getTiles() const { return tiles_; }
    eng::ScrollView* getScrollView() const { return scroll_.get(); }
    const LobbyRules::Layout& getLayout() const { return layout_; }
    CategoryUnlock* getCategoryUnlock() const { return unlock_.get(); }
    SocialUnlock* getSocialUnlock() const { return social_.get(); }
    DownloadCategory* getDownloadCategory() const { return download_.get(); }
    eng::Sprite* tileFor(const std::string& id) const;
    const std::string& getOpenCategory() const { return categoryId_; }
    float getLastEntryDelay() const { return lastEntryDelay_; }
    int getHintStep() const { return hintStep_; }

protected:
    // The greeting an entry would run now, and the first-run hint of a hint greeting.
    LobbyRules::Greeting entryGreeting() const;
    void showGreetingHint(LobbyRules::Greeting g);

    LobbyScene();
    void addTile(int index, const std::string& id);
    eng::Label* countdownLabel() const;
    void openCategoryTile(const std::string& id, bool load);

    PuzzleHelper* puzzleHelper_ = nullptr;
    DailyQuizHelper* dailyQuizHelper_ = nullptr;
    RemoteCategoryHelper* remoteCategoryHelper_ = nullptr;
    std::vector<std::string> categories_;
    std::vector<std::string> categoriesLocked_;
    std::vector<std::string> order_;
    std::vector<eng::Ptr<eng::Sprite>> tiles_;
    std::vector<eng::Ptr<eng::ImageView>> targets_;
    eng::Ptr<eng::ScrollView> scroll_;
    eng::Ptr<eng::Sprite> help_;
    eng::Ptr<eng::Node> panel_;
    eng::Ptr<CategoryUnlock> unlock_;
    eng::Ptr<SocialUnlock> social_;
    eng::Ptr<DownloadCategory> download_;
    eng::EventListenerCustom* fbListener_ = nullptr;
    eng::EventListenerCustom* reloadListener_ = nullptr;
    std::vector<eng::Ptr<eng::EventListener>> overlayListeners_;
    LobbyRules::Layout layout_;
    int hintStep_ = 0;
    bool hintBuilt_ = false;  // the first-run hint was made with the lobby, for its first entry
    std::string categoryId_;
    float lastEntryDelay_ = -1;
};

// TvrLayer.h: the base of every full-screen scene: coin bar, side menu, dialogs that may open
// anywhere, back-key dispatch, touch targets, the game-wide event listeners and the banner strip.
#pragma once
#include <string>
#include <vector>

#include "engine/core/EventListenerCustom.h"
#include "engine/core/Scene.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "menus/SlideMenu.h"

class Achievements;
class MpbGame;
class MpbLabel;
class Rate;
class AchievementPopup;
class MoreApps;
class EnjoyCoins;
class Support;
class DataSettings;
class TodayReward;
class CriticalUpdate;
namespace eng {
class Touch;
class Event;
class EventCustom;
class EventListenerTouchOneByOne;
}  // namespace eng

// A new scene with the given tag holding one layer tagged 333; the scene is named after the
// layer's class so the automation `scene` answer says which screen it is.
eng::Ptr<eng::Scene> makeTaggedScene(eng::Node* layer, int sceneTag);

// Whether a scene takes the back key and touches on the base's targets: the grid scene (tag 4)
// follows its play flags, every other scene its own inputEnabled.
bool tvrAcceptsInput(int runningSceneTag, bool gridPlay, bool gamePlay, bool inputEnabled);

// Which dialog the back key hides first: the index in back-key order of the first visible one
// (rate, enjoy-coins, more-apps, support, data settings, today's reward, critical update),
// -1 when none is visible.
int tvrBackKeyDialog(const bool visible[7]);

class TvrLayer : public eng::LayerColor {
public:
    static constexpr int kLayerTag = 333;
    static constexpr int kZBarBackground = 1004;
    static constexpr int kZEnjoyCoins = 1005;
    static constexpr int kZTop = 1006;
    static constexpr int kZBanner = 1008;

    const char* getClassName() const override { return "TvrLayer"; }
    bool init() override;
    bool initWithColor(const eng::Color4B& color) override;
    void onEnter() override;
    void onExit() override;

    // Hooks for the derived scenes.
    virtual void onBackButtonPressed() {}
    virtual void showLobbyScene(float) {}
    virtual void onTouch(eng::Node* node) {}

    void addTouch(eng::Node* node);
    bool handleTouchBegan(eng::Touch* touch, eng::Event* event);
    void handleTouch(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(int keyCode);

    void slideMenuActionCallback(SlideMenu::EventType type);
    void coinsChangedCallback(eng::EventCustom* event);
    void dialogTriggerCallback(eng::EventCustom* event);
    void showUnlockedAchievement(eng::Ref* sender);
    void removeAdsCallback(eng::EventCustom* event);
    void setBannerFrameVisible(bool visible);

    void showTodayRewardDialog(bool animated);
    void showSupportDialog(bool animated);
    void showRateDialog(bool animated);
    void showDataSettingsDialog(bool animated);
    void showUpdateDialog(bool animated);
    void showAchievementPopup(const std::string& id);
    void showEnjoyCoinsDialog(bool animated);
    void showMoreAppsPage(bool animated);
    void awardBonusCoins();

    // Read access for tests and derived scenes.
    float getTopBarHeight() const { return topBarHeight; }
    float getBottomBarHeight() const { return bottomBarHeight; }
    float getCoinBarCenterFactor() const { return coinBarCenterFactor; }
    SlideMenu* getSlideMenu() const { return slideMenu_.get(); }
    eng::Sprite* getCoinBar() const { return coinBar_.get(); }
    MpbLabel* getCoinLabel() const { return coinLabel_.get(); }
    eng::Sprite* getTodayRewardIcon() const { return todayRewardIcon_.get(); }
    Rate* getRate() const { return rate_.get(); }
    AchievementPopup* getAchievementPopup() const { return achievementPopup_.get(); }
    MoreApps* getMoreApps() const { return moreApps_.get(); }
    EnjoyCoins* getEnjoyCoins() const { return enjoyCoins_.get(); }
    Support* getSupport() const { return support_.get(); }
    DataSettings* getDataSettings() const { return dataSettings_.get(); }
    TodayReward* getTodayReward() const { return todayReward_.get(); }
    CriticalUpdate* getCriticalUpdate() const { return criticalUpdate_.get(); }
    void setCloseButton(eng::Sprite* s) { closeButton = s; }
    eng::Sprite* getCloseButton() const { return closeButton.get(); }

    bool inputEnabled = false;

protected:
    TvrLayer();
    ~TvrLayer() override;
    bool acceptsInput() const;
    void refreshTodayRewardIcon();

    float topBarHeight = 80;
    float bottomBarHeight = 120;
    float coinBarCenterFactor = 0.5f;
    float visibleWidth = 0, visibleHeight = 0;
    Achievements* achievements = nullptr;
    MpbGame* game = nullptr;
    eng::Ptr<SlideMenu> slideMenu_;
    eng::Ptr<eng::Sprite> closeButton;
    eng::Ptr<eng::Sprite> coinBar_;
    eng::Ptr<eng::Sprite> coinIcon_;
    eng::Ptr<eng::Sprite> todayRewardIcon_;
    eng::Ptr<MpbLabel> coinLabel_;
    eng::EventListenerCustom* dialogTriggerListener_ = nullptr;
    eng::EventListenerCustom* achievementListener_ = nullptr;
    eng::EventListenerCustom* coinsListener_ = nullptr;
    eng::Ptr<Rate> rate_;
    eng::Ptr<AchievementPopup> achievementPopup_;
    eng::Ptr<MoreApps> moreApps_;
    eng::EventListenerCustom* removeAdsListener_ = nullptr;
    eng::Ptr<EnjoyCoins> enjoyCoins_;
    eng::Ptr<Support> support_;
    eng::Ptr<DataSettings> dataSettings_;
    eng::Ptr<TodayReward> todayReward_;
    eng::Ptr<CriticalUpdate> criticalUpdate_;
    eng::Ptr<eng::EventListenerTouchOneByOne> touchListener_;
    std::vector<eng::Node*> touchTargets_;
};

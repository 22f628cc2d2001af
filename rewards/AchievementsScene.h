// AchievementsScene.h: every achievement as a grid of icons with its progress, the completion
// bar, the all/completed filter and the detail panel that opens under a tapped icon.
#pragma once
#include <string>
#include <vector>

#include "app/TvrLayer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"

class Achievements;

class AchievementsScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 6;
    static constexpr int kClaimTag = 11;
    enum ACHIEVEMENTS_VISIBILITY { SHOW_ALL = 0, SHOW_COMPLETED = 1 };

    static eng::Ptr<eng::Scene> createScene();
    static eng::Ptr<AchievementsScene> create();
    const char* getClassName() const override { return "AchievementsScene"; }

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onBackButtonPressed() override;
    void showLobbyScene(float) override;
    void onTouch(eng::Node* node) override;

    void loadAchievementsScreen(ACHIEVEMENTS_VISIBILITY visibility, bool force);
    void onTouchAchievementIcon(eng::Ref* sender, eng::Widget::TouchEventType type);
    void onClickClaimButton(eng::Ref* sender);
    void showLobbyWithXAnim();

    // Read access for tests and the automation command.
    eng::ScrollView* getScrollView() const { return scroll_.get(); }
    ACHIEVEMENTS_VISIBILITY getVisibility() const { return visibility_; }
    const std::vector<std::string>& getListedIds() const { return listed_; }
    // The id whose detail panel is open; "" when none.
    const std::string& getOpenId() const { return openId_; }
    eng::Node* getDetailPanel() const { return panel_.get(); }
    eng::ImageView* getIcon(const std::string& id) const;
    int getPercent() const { return percent_; }

protected:
    AchievementsScene() = default;
    void buildHeader();
    void buildGrid();
    void placeContent();
    void selectVisibility(ACHIEVEMENTS_VISIBILITY v);
    void openPanel(int index);
    void closePanel(bool sound);
    void showPanelContent(int index);
    eng::Node* rowNode(int row) const;
    // The unlocked count changed (a popup committed one): the grid and header show it.
    void refreshUnlocked();
    void updatePercent();

    Achievements* book_ = nullptr;
    eng::Ptr<eng::ScrollView> scroll_;
    eng::Ptr<eng::Node> header_;
    eng::Ptr<eng::Node> grid_;
    eng::Ptr<eng::Node> panel_;
    eng::Ptr<eng::ImageView> radio_[2];
    ACHIEVEMENTS_VISIBILITY visibility_ = SHOW_ALL;
    bool built_ = false;
    std::vector<std::string> listed_;
    std::vector<eng::Ptr<eng::ImageView>> icons_;
    std::vector<eng::Ptr<eng::Node>> rows_;
    std::string openId_;
    int openIndex_ = -1;
    float gap_ = 0;
    float gridTop_ = 0;
    int percent_ = 0;
    size_t shownUnlocked_ = 0;
    eng::Ptr<eng::Node> percentLabel_;
    eng::Ptr<eng::Node> fill_;
};

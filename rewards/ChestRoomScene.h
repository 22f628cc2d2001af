// ChestRoomScene.h: the chest room: nine chests, three to open, one of them perhaps the best
// reward; a video opens three more. Pushed over the grid when a chest letter was won, and when a
// daily quiz with its chest won is left.
#pragma once
#include <vector>

#include "app/TvrLayer.h"

class ChestRoomScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 11;
    // fromDailyQuiz: leaving opens the daily quiz calendar in place of the level underneath.
    static eng::Ptr<eng::Scene> createScene(bool fromDailyQuiz);
    static eng::Ptr<ChestRoomScene> create(bool fromDailyQuiz);
    const char* getClassName() const override { return "ChestRoomScene"; }

    void onEnter() override;
    void onExit() override;
    void onBackButtonPressed() override;
    void onTouch(eng::Node* node) override;
    void onClickButton(eng::Node* sender);
    void showCoinRewardAnim(eng::Sprite* chest, int coins);
    void showButtons(float);
    void showPrevSceneWithXAnim();
    void showPrevScene(float);

    // Read access for tests and automation.
    bool isFromDailyQuiz() const { return fromDailyQuiz_; }
    int getBestReward() const { return bestReward_; }
    bool isBestGiven() const { return bestGiven_; }
    const std::vector<int>& getOpenedChests() const { return opened_; }
    const std::vector<int>& getChestCoins() const { return paid_; }
    bool areChestsAllowed() const { return chestsAllowed_; }
    bool isChestInputEnabled() const { return chestInput_; }
    bool isLeaving() const { return leaving_; }
    eng::Node* getContentLayer() const { return content_.get(); }

protected:
    ChestRoomScene() = default;
    bool initWith(bool fromDailyQuiz);
    void onVideoReward();
    void removeButton(eng::Node* b);
    eng::Node* addChoiceButton(const char* name, const char* text, float fontSize, eng::Color3B tint, float y);

    bool fromDailyQuiz_ = false;
    int bestReward_ = 50;
    std::vector<int> opened_;  // chest tags in opening order
    std::vector<int> paid_;    // coins of each, in the same order
    bool bestGiven_ = false;
    bool chestsAllowed_ = true;
    bool chestInput_ = true;  // false while a chest's coins fly
    bool leaving_ = false;
    bool videoRequested_ = false;
    bool videoListener_ = false;
    float contentScale_ = 1;
    float labelY_ = 0;
    eng::Ptr<eng::Node> content_;
    eng::Ptr<MpbLabel> label_;
};

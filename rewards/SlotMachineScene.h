// SlotMachineScene.h: the slot machine: four prize slots and a light that runs over them and stops
// on the prize drawn (and paid) before it starts; reached after a level that unlocked the next
// one (the level-reward table) and from today's reward (the day's table).
#pragma once
#include <vector>

#include "app/TvrLayer.h"
#include "rewards/RewardRules.h"

class SlotMachineScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 9;
    // table: the day's prizes (daily mode), empty after a level; rollAgainOffered: a watched video
    // may roll once more; day: the day number the win is recorded on in daily mode (0: the day
    // when the scene is built).
    static eng::Ptr<eng::Scene> createScene(const std::vector<SMReward>& table, bool rollAgainOffered, int day = 0);
    static eng::Ptr<SlotMachineScene> create(const std::vector<SMReward>& table, bool rollAgainOffered, int day = 0);
    const char* getClassName() const override { return "SlotMachineScene"; }

    void onEnter() override;
    void onExit() override;
    void onBackButtonPressed() override;
    void onTouch(eng::Node* node) override;

    void loadSlotMachine();
    void showButtons(float);
    void showCoinRewardAnim();
    void onClickButton(eng::Node* sender);
    void rollAgain();
    void showPrevSceneWithXAnim();
    void showPrevScene(float);

    // Read access for tests and automation.
    const std::vector<SMReward>& getTable() const { return table_; }
    int getSelectedIndex() const { return selectedIndex_; }
    bool isDailyMode() const { return dailyMode_; }
    bool isRollAgainOffered() const { return rollAgainOffered_; }
    bool isLeaving() const { return leaving_; }
    int getRewardDay() const { return rewardDay_; }
    int getRolls() const { return rolls_; }

protected:
    SlotMachineScene() = default;
    bool initWith(const std::vector<SMReward>& table, bool rollAgainOffered, int day);
    eng::Node* addButton(const char* name, const char* text, float fontSize, eng::Color3B tint, float y);
    void onVideoReward();

    std::vector<SMReward> table_;
    bool rollAgainOffered_ = false;
    bool dailyMode_ = false;
    int selectedIndex_ = -1;
    int rewardDay_ = 0;
    int rolls_ = 0;
    bool leaving_ = false;
    bool videoRequested_ = false;
    bool videoListener_ = false;
    float titleY_ = 0;
    eng::Ptr<eng::LayerColor> slotLayer_;
    eng::Ptr<eng::Sprite> title_;
};

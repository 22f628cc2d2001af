// SlotMachineScene.h: the slot machine that follows a newly unlocked level (a placeholder until
// its own screen arrives: it shows its title and the back key goes to the lobby).
#pragma once
#include <string>
#include <vector>

#include "app/TvrLayer.h"

class SlotMachineScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 9;
    // rewards: the reward list of the draw (empty after a level); afterLevel: opened by a level's
    // completion.
    static eng::Ptr<eng::Scene> createScene(const std::vector<std::string>& rewards, bool afterLevel);
    static eng::Ptr<SlotMachineScene> create(const std::vector<std::string>& rewards, bool afterLevel);
    const char* getClassName() const override { return "SlotMachineScene"; }

    bool isAfterLevel() const { return afterLevel_; }
    void onBackButtonPressed() override;

protected:
    SlotMachineScene() = default;
    bool initWith(const std::vector<std::string>& rewards, bool afterLevel);

    std::vector<std::string> rewards_;
    bool afterLevel_ = false;
};

// LobbyScene.h: the category lobby (for now its title under the coin bar).
#pragma once
#include <string>

#include "app/TvrLayer.h"

class LobbyScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 1;
    static eng::Ptr<eng::Scene> createScene(const std::string& categoryId);
    static eng::Ptr<LobbyScene> create(const std::string& categoryId);
    const char* getClassName() const override { return "LobbyScene"; }
    void onEnter() override;
    void onBackButtonPressed() override;
    const std::string& getOpenCategory() const { return categoryId_; }

protected:
    LobbyScene() = default;
    bool initLobby(const std::string& categoryId);
    std::string categoryId_;
};

// LobbyScene.cpp: a scene-base layer with a background, a title and the coin bar.
#include "menus/LobbyScene.h"

#include "app/MpbLabel.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerGradient.h"

eng::Ptr<eng::Scene> LobbyScene::createScene(const std::string& categoryId) {
    return makeTaggedScene(create(categoryId), kSceneTag);
}

eng::Ptr<LobbyScene> LobbyScene::create(const std::string& categoryId) {
    eng::Ptr<LobbyScene> l(new LobbyScene());
    return l->initLobby(categoryId) ? l : nullptr;
}

bool LobbyScene::initLobby(const std::string& categoryId) {
    if (!initWithColor(eng::Color4B{20, 53, 77, 255})) return false;
    categoryId_ = categoryId;
    if (auto title = MpbLabel::create("Tavora", 72, MpbLabel::BMF)) {
        title->setName("lobby-title");
        title->setPosition(eng::Vec2(visibleWidth * 0.5f, visibleHeight - topBarHeight - 120));
        addChild(title, 10);
    }
    if (auto sub = MpbLabel::create("Categories", 34, MpbLabel::TTF)) {
        sub->setName("lobby-subtitle");
        sub->setColor(eng::Color3B{126, 202, 255});
        sub->setPosition(eng::Vec2(visibleWidth * 0.5f, visibleHeight - topBarHeight - 220));
        addChild(sub, 10);
    }
    return true;
}

void LobbyScene::onEnter() {
    TvrLayer::onEnter();
    inputEnabled = true;
}

void LobbyScene::onBackButtonPressed() { eng::Director::getInstance()->end(); }

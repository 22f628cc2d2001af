// SlotMachineScene.cpp: the slot machine placeholder: a titled scene; back goes to the lobby.
#include "rewards/SlotMachineScene.h"

#include "app/MpbLabel.h"
#include "app/SceneHooks.h"

eng::Ptr<eng::Scene> SlotMachineScene::createScene(const std::vector<std::string>& rewards, bool afterLevel) {
    eng::Ptr<SlotMachineScene> layer = create(rewards, afterLevel);
    if (!layer) return nullptr;
    return makeTaggedScene(layer.get(), kSceneTag);
}

eng::Ptr<SlotMachineScene> SlotMachineScene::create(const std::vector<std::string>& rewards, bool afterLevel) {
    eng::Ptr<SlotMachineScene> s(new SlotMachineScene());
    return s->initWith(rewards, afterLevel) ? s : nullptr;
}

bool SlotMachineScene::initWith(const std::vector<std::string>& rewards, bool afterLevel) {
    if (!TvrLayer::initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    rewards_ = rewards;
    afterLevel_ = afterLevel;
    inputEnabled = true;
    if (auto title = MpbLabel::create("Slot Machine", 44, MpbLabel::TTF)) {
        title->setName("title");
        title->setPosition(eng::Vec2(visibleWidth * 0.5f, visibleHeight * 0.5f));
        addChild(title, 1);
    }
    return true;
}

void SlotMachineScene::onBackButtonPressed() { SceneHooks::get().requestLobby(""); }

// ChestRoomScene.cpp: the chest room placeholder: a titled scene that the back key pops.
#include "rewards/ChestRoomScene.h"

#include "app/MpbLabel.h"
#include "engine/core/Director.h"

eng::Ptr<eng::Scene> ChestRoomScene::createScene(bool fromDailyQuiz) {
    eng::Ptr<ChestRoomScene> layer = create(fromDailyQuiz);
    if (!layer) return nullptr;
    return makeTaggedScene(layer.get(), kSceneTag);
}

eng::Ptr<ChestRoomScene> ChestRoomScene::create(bool fromDailyQuiz) {
    eng::Ptr<ChestRoomScene> s(new ChestRoomScene());
    return s->initWith(fromDailyQuiz) ? s : nullptr;
}

bool ChestRoomScene::initWith(bool fromDailyQuiz) {
    if (!TvrLayer::initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    fromDailyQuiz_ = fromDailyQuiz;
    inputEnabled = true;
    if (auto title = MpbLabel::create("Chest Room", 44, MpbLabel::TTF)) {
        title->setName("title");
        title->setPosition(eng::Vec2(visibleWidth * 0.5f, visibleHeight * 0.5f));
        addChild(title, 1);
    }
    return true;
}

void ChestRoomScene::onBackButtonPressed() { eng::Director::getInstance()->popScene(); }

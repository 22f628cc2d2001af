// PrivacyScene.cpp: accepting the terms clears "show_terms" and goes on to the lobby.
#include "privacy/PrivacyScene.h"

#include "app/MpbLabel.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/services/SettingsStore.h"
#include "menus/LobbyScene.h"

eng::Ptr<eng::Scene> PrivacyScene::createScene(bool fromMenu) {
    return makeTaggedScene(create(fromMenu), kSceneTag);
}

eng::Ptr<PrivacyScene> PrivacyScene::create(bool fromMenu) {
    eng::Ptr<PrivacyScene> p(new PrivacyScene());
    return p->initPrivacy(fromMenu) ? p : nullptr;
}

bool PrivacyScene::initPrivacy(bool fromMenu) {
    if (!initWithColor(eng::Color4B{255, 255, 255, 255})) return false;
    fromMenu_ = fromMenu;
    if (auto title = MpbLabel::create("Terms & Privacy", 44, MpbLabel::TTF)) {
        title->setName("privacy-title");
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(visibleWidth * 0.5f, visibleHeight * 0.6f));
        addChild(title, 10);
    }
    accept_ = eng::LayerColor::create(eng::Color4B{118, 189, 34, 255}, 300, 90);
    accept_->setName("privacy-accept");
    accept_->setPosition(eng::Vec2(visibleWidth * 0.5f - 150, visibleHeight * 0.3f));
    if (auto text = MpbLabel::create("Accept", 34, MpbLabel::TTF)) {
        text->setPosition(eng::Vec2(150, 45));
        accept_->addChild(text);
    }
    addChild(accept_, 10);
    return true;
}

void PrivacyScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(accept_);
    inputEnabled = true;
}

void PrivacyScene::onTouch(eng::Node* node) {
    if (node != accept_.get()) return;
    auto* s = eng::SettingsStore::getInstance();
    s->setBoolForKey("show_terms", false);
    s->flush();
    eng::Director* d = eng::Director::getInstance();
    if (fromMenu_)
        d->popScene();
    else
        d->replaceScene(LobbyScene::createScene(""));
}

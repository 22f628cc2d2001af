// DataSettings.cpp: the dialog's layout, its two buttons and their actions.
#include "privacy/DataSettings.h"

#include <algorithm>

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "platform/PlatformCalls.h"
#include "privacy/PrivacyScene.h"

namespace {
// Shows a modal dialog with two buttons, one requesting the player's data and one opening the
// consent scene. createDialog returns null when initContent fails. initContent adds both buttons
// through addActionButton, whose touch listener passes the pressed node to handleClick, and
// handleClick picks the action by node name.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
}

float dataSettingsScale(float visibleHeight) {
    if (visibleHeight >= 1080) return 1.0f;
    // Shrinks in proportion down to a floor: a height of 900 gives about 0.83, while 700 would
    // give 0.65 and is held at 0.75.
    return std::max(0.75f, visibleHeight / 1080);
}

eng::Ptr<DataSettings> DataSettings::createDialog() {
    eng::Ptr<DataSettings> d(new DataSettings());
    return d->initContent() ? d : nullptr;
}

bool DataSettings::initContent() {
    if (!initDialog(eng::Size(636, 680))) return false;
    setName("DataSettings");
    // Read after initDialog, like the other inherited members used below.
    dialogScale_ = dataSettingsScale(visibleSize_.height);
    catcher_->setScale(dialogScale_);
    close_->setSpriteFrame("dialog-close-btn-18.png");
    if (auto title = eng::Label::createWithTTF("Data Settings", "fonts/Roboto-Bold.ttf", 56, eng::Size(),
                                               eng::TextHAlignment::CENTER)) {
        title->setName("data-settings-title");
        title->setTextColor(eng::Color4B{77, 77, 77, 255});
        title->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height * 0.82f));
        panel_->addChild(title, 2);
    }
    // The first argument is the node name that handleClick compares, so a change must be made in
    // both places. On the 680-unit panel the fractions put the buttons at about 347 and 231.
    addActionButton("my_data", "My Data", 0.51f);
    addActionButton("change_consent", "Change Consent", 0.34f);
    return true;
}

eng::Ptr<eng::Node> DataSettings::addActionButton(const char* name, const char* title, float heightFraction) {
    auto b = eng::Sprite::createWithSpriteFrameName("button1.png");
    // A blank sprite keeps the calls below valid when the frame is missing.
    if (!b) b = eng::Sprite::create();
    b->setName(name);
    b->setColor(eng::Color3B{126, 190, 34});
    b->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height * heightFraction));
    if (auto label = MpbLabel::create(title, 28, MpbLabel::TTF)) {
        label->setColor(eng::Color3B::white());
        label->setPosition(eng::Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
        b->addChild(label);
    }
    panel_->addChild(b, 2);
    // These buttons act at once and leave the dialog as it is.
    auto l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    // The listener holds a bare pointer to the dialog, so it must not outlive it.
    l->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        return isVisible() && touchInsideNode(e->getCurrentTarget(), t->getLocation());
    };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) {
        // A finger that slides off the button before lifting triggers nothing.
        if (touchInsideNode(e->getCurrentTarget(), t->getLocation())) handleClick(e->getCurrentTarget());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, b.get());
    return b;
}

void DataSettings::handleClick(eng::Node* sender) {
    // Visibility is tested again because the dialog may have been hidden between press and
    // release.
    if (!sender || !isVisible()) return;
    game_->playSound(kClick);
    if (sender->getName() == "my_data") {
        PCRequestData();
    } else if (sender->getName() == "change_consent") {
        eng::Director::getInstance()->replaceScene(PrivacyScene::createScene(true));
    }
}

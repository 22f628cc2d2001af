// SlideMenu.cpp: the menu button, the sliding panel, its entries and its back-key handling.
#include "menus/SlideMenu.h"

#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/ScreenClass.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/SettingsStore.h"

namespace {
constexpr float kPanelWidth = 386;
}

eng::Ptr<SlideMenu> SlideMenu::create() {
    eng::Ptr<SlideMenu> m(new SlideMenu());
    return m->init() ? m : nullptr;
}

bool SlideMenu::init() {
    if (!Layer::init()) return false;
    setName("SlideMenu");
    MpbGame* game = MpbGame::getInstance();
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    BarMetrics bars = barMetrics(game->getScreenType(), game->isTallScreen, vs.height);
    barHeight_ = bars.topBarHeight;
    const float a = bars.coinBarCenterFactor;

    // The three-bar button at the right of the coin bar.
    button_ = eng::Node::create();
    button_->setName("menu-button");
    button_->setContentSize(eng::Size(100, barHeight_));
    button_->setPosition(eng::Vec2(540, vs.height - barHeight_));
    button_->setTag(0);
    addChild(button_, 152);
    for (int k = 0; k < 3; ++k) {
        auto bar = eng::Sprite::createWithSpriteFrameName("close-menu-tile-" + std::to_string(k) + ".png");
        if (!bar) continue;
        bar->setAnchorPoint(eng::Vec2(0, 0.5f));
        bar->setColor(eng::Color3B{126, 202, 255});
        bar->setPosition(eng::Vec2(vs.width - 90, vs.height - barHeight_ * a - 13 + 13 * k));
        addChild(bar, 152);
    }

    dim_ = eng::LayerColor::create(eng::Color4B{0, 0, 0, 0}, 640, vs.height);
    dim_->setTag(111);
    addChild(dim_, 151);
    panel_ = eng::LayerColor::create(eng::Color4B{14, 40, 59, 255}, kPanelWidth, vs.height);
    panel_->setName("menu-panel");
    panel_->setPosition(eng::Vec2(640, 0));
    dim_->addChild(panel_);
    auto header = eng::LayerColor::create(eng::Color4B{37, 143, 217, 255}, kPanelWidth, barHeight_);
    header->setPosition(eng::Vec2(0, vs.height - barHeight_));
    panel_->addChild(header);
    if (auto close = MpbLabel::create("Close Menu", 30, MpbLabel::TTF)) {
        close->setColor(eng::Color3B{126, 202, 255});
        close->setAnchorPoint(eng::Vec2(0, 0.5f));
        close->setPosition(eng::Vec2(125, barHeight_ * (1 - a)));
        header->addChild(close);
    }
    int row = 0;
    addEntry("Home", HOME, row++);
    addEntry("Achievements", ACHIEVEMENTS, row++);
    addEntry("Support", SUPPORT, row++);
    addEntry("More Apps", MORE_APPS, row++);
    addEntry("Rate The App", RATE, row++);
    if (eng::SettingsStore::getInstance()->getBoolForKey("consent_dialog_shown", false))
        addEntry("Data Settings", DATA_SETTINGS, row++);
    return true;
}

void SlideMenu::addEntry(const char* title, EventType code, int row) {
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    auto node = eng::Node::create();
    node->setContentSize(eng::Size(kPanelWidth, 90));
    node->setPosition(eng::Vec2(0, vs.height - barHeight_ - 90 * float(row + 1)));
    node->setTag(code);
    if (auto label = MpbLabel::create(title, 30, MpbLabel::TTF)) {
        label->setAnchorPoint(eng::Vec2(0, 0.5f));
        label->setPosition(eng::Vec2(40, 45));
        node->addChild(label);
    }
    panel_->addChild(node);
    entries_.push_back({node.get(), code});
}

void SlideMenu::onEnter() {
    Layer::onEnter();
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) {
        if (code == eng::EventKeyboard::KeyCode::KEY_BACK && enabled_ && open_) hideSlideMenu(true);
    };
    d->addEventListenerWithSceneGraphPriority(keys, this);

    auto touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        if (!enabled_ || !Node::isVisible() || animating_) return false;
        if (!open_) return touchInsideNode(button_, t->getLocation());
        return true;  // an open menu takes every touch
    };
    touch->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        if (!open_) {
            if (touchInsideNode(button_, t->getLocation())) showSlideMenu(true);
            return;
        }
        for (const Entry& e : entries_)
            if (touchInsideNode(e.node, t->getLocation())) return choose(e.code);
        if (!touchInsideNode(panel_, t->getLocation())) hideSlideMenu(true);
    };
    d->addEventListenerWithSceneGraphPriority(touch, this);
}

void SlideMenu::setEnabled(bool enabled, bool visible) {
    enabled_ = enabled;
    setVisible(visible);
}

void SlideMenu::showSlideMenu(bool withSound) {
    if (open_ || animating_) return;
    if (withSound) MpbGame::getInstance()->playSound("sounds/CrossWord_SideBar_Open.mp3");
    animating_ = true;
    open_ = true;
    dim_->runAction(eng::FadeTo::create(kSlideTime, 150));
    panel_->runAction(eng::Sequence::create({eng::MoveTo::create(kSlideTime, eng::Vec2(640 - kPanelWidth, 0)),
                                             eng::CallFunc::create([this] { animating_ = false; })}));
}

void SlideMenu::hideSlideMenu(bool withSound) {
    if (!open_ || animating_) return;
    if (withSound) MpbGame::getInstance()->playSound("sounds/CrossWord_SideBar_Close.mp3");
    animating_ = true;
    dim_->runAction(eng::FadeTo::create(kSlideTime, 0));
    // The open flag stays set until the panel is out, so the back key that closes the menu
    // does not also reach the scene.
    panel_->runAction(eng::Sequence::create({eng::MoveTo::create(kSlideTime, eng::Vec2(640, 0)),
                                             eng::CallFunc::create([this] {
                                                 animating_ = false;
                                                 open_ = false;
                                             })}));
}

void SlideMenu::choose(EventType code) {
    hideSlideMenu(false);
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, code] {
                                         if (callback_) callback_(code);
                                     })}));
}

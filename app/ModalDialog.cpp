// ModalDialog.cpp: building the form, its animations and its touch rules.
#include "app/ModalDialog.h"

#include "app/MpbGame.h"
#include "app/ScreenClass.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"

// Builds a modal form and turns touches on its parts into a panel tap, or into closing followed by
// an optional delayed action. initDialog has to succeed before the other methods are used, because
// it creates the nodes they work on. attach records a touchable node in targets_ and gives it a
// listener; touchBegan claims touches only while shown_ is set, and touchEnded looks the node up
// and acts on its entry. Showing and hiding flip shown_ at once, while the animations are still
// running.
bool touchInsideNode(eng::Node* node, eng::Vec2 world) {
    if (!node) return false;
    eng::Vec2 p = node->convertToNodeSpace(world);
    // Node space undoes the node's scale, so the unscaled content size is the right bound. Points
    // on the edges count as inside.
    const eng::Size& s = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool ModalDialog::initDialog(const eng::Size& panelSize) {
    if (!Layer::init()) return false;
    game_ = MpbGame::getInstance();
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    dialogScale_ = dialogScaleFor(game_->getScreenType());
    panelSize_ = panelSize;
    const eng::Vec2 centre(visibleSize_.width * 0.5f, visibleSize_.height * 0.5f);

    dim_ = eng::LayerColor::create(eng::Color4B{0, 0, 0, 0});
    if (!dim_) return false;
    dim_->setName("dialog-dim");
    addChild(dim_, 0);

    // Taps on the panel itself land here, so they neither dismiss nor reach the scene.
    catcher_ = eng::Sprite::create();
    catcher_->setName("dialog-catcher");
    // The catcher is inset 30 units on each side before scaling: a 700 by 500 panel gets 640 by
    // 440. It hangs under dim_, so the panel's scale animation does not shrink it.
    catcher_->setContentSize(eng::Size(panelSize.width - 60, panelSize.height - 60));
    catcher_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    catcher_->setPosition(centre);
    catcher_->setScale(dialogScale_);
    dim_->addChild(catcher_);

    panel_ = eng::Scale9Sprite::create("dialog.png");
    if (!panel_) return false;  // the game sheets are not loaded
    panel_->setName("dialog-panel");
    panel_->setPreferredSize(panelSize);
    panel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    panel_->setPosition(centre);
    // With scale 0 here and alpha 0 on the dimmer, the form starts invisible until show().
    panel_->setScale(0);
    addChild(panel_, 1);

    close_ = eng::Sprite::createWithSpriteFrameName("x-button-0.png");
    // A missing frame still leaves a node here, which the lines below and attach need.
    if (!close_) close_ = eng::Sprite::create();
    close_->setName("dialog-close");
    close_->setPosition(eng::Vec2(panelSize.width - 85, panelSize.height - 75));
    panel_->addChild(close_, 2);

    attach(catcher_, nullptr, 0, false);
    attach(dim_, nullptr, 0, true);
    attach(close_, nullptr, 0, true);
    return true;
}

void ModalDialog::addButton(eng::Node* button, std::function<void()> action, float delay, bool addToPanel) {
    if (!button) return;
    // A button that already has a parent stays where the caller put it.
    if (addToPanel && !button->getParent()) panel_->addChild(button, 2);
    attach(button, std::move(action), delay, true);
}

void ModalDialog::attach(eng::Node* node, std::function<void()> action, float delay, bool dismisses) {
    targets_.push_back({node, std::move(action), delay, dismisses});
    auto l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
}

const ModalDialog::Target* ModalDialog::targetFor(eng::Node* n) const {
    for (const Target& t : targets_)
        if (t.node == n) return &t;
    return nullptr;
}

bool ModalDialog::touchBegan(eng::Touch* t, eng::Event* e) {
    return shown_ && touchInsideNode(e->getCurrentTarget(), t->getLocation());
}

void ModalDialog::touchEnded(eng::Touch* t, eng::Event* e) {
    eng::Node* n = e->getCurrentTarget();
    if (!touchInsideNode(n, t->getLocation())) return;
    const Target* target = targetFor(n);
    if (!target) return;
    if (n == catcher_.get()) {
        onPanelTapped();
        return;
    }
    if (!target->dismisses) return;
    // Copied out before hiding: hide() is virtual, and a button added meanwhile could move
    // targets_ and leave target dangling.
    std::function<void()> action = target->action;
    float delay = target->delay;
    hide();
    // The action runs on the dialog itself, so stopping the panel's and dimmer's animations does
    // not cancel it. The default delay of 0.15 s outlasts the 0.1 s closing animation.
    if (action) runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::CallFunc::create(action)}));
}

void ModalDialog::show(bool animated) {
    panel_->stopAllActions();
    dim_->stopAllActions();
    if (animated) {
        panel_->setScale(0);
        // Overshoot, undershoot, settle: at a dialog scale of 0.8 the steps are 0.84, 0.76 and
        // 0.8. They add up to 0.22 s, the length of the fade.
        panel_->runAction(eng::Sequence::create({eng::ScaleTo::create(0.06f, 1.05f * dialogScale_),
                                                 eng::ScaleTo::create(0.08f, 0.95f * dialogScale_),
                                                 eng::ScaleTo::create(0.08f, 1.0f * dialogScale_)}));
        dim_->runAction(eng::FadeTo::create(0.22f, kDimOpacity));
        game_->playSound(kOpenSound);
    } else {
        panel_->setScale(dialogScale_);
        dim_->setOpacity(kDimOpacity);
    }
    shown_ = true;
}

void ModalDialog::hide() { hideWithSound(kCloseSound); }

void ModalDialog::hideWithSound(const char* sound) {
    panel_->stopAllActions();
    dim_->stopAllActions();
    dim_->runAction(eng::FadeTo::create(0.1f, 0));
    panel_->runAction(eng::ScaleTo::create(0.1f, 0));
    shown_ = false;
    game_->playSound(sound);
}

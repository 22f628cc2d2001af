// SocialUnlock.cpp: "Login To Unlock", the login button and "No Thanks".
#include "menus/SocialUnlock.h"

#include "engine/core/Actions.h"
#include "menus/MenuArt.h"
#include "platform/PlatformCalls.h"

// Builds the login dialog and turns a tap on either of its two buttons into a hide that carries
// the matching event. Creation goes through initOptions, which fills the panel and wires the taps
// last, once both buttons exist; if it fails, the caller gets null. The base dialog starts closing
// first and the event is handled 0.2 seconds later.
eng::Ptr<SocialUnlock> SocialUnlock::createDialog() {
    eng::Ptr<SocialUnlock> d(new SocialUnlock());
    return d->initOptions() ? d : nullptr;
}

static eng::Ptr<eng::Node> blueButton(float w, const eng::Color3B& c) {
    eng::Ptr<eng::Scale9Sprite> b = eng::Scale9Sprite::create("button1.png");
    // If the art can't be created, an empty sprite stands in, so initOptions can name, place and
    // attach the button without a null check. Size and tint are then skipped.
    if (!b) return eng::Sprite::create();
    b->setPreferredSize(eng::Size(w, 77));
    b->setColor(c);
    return b;
}

bool SocialUnlock::initOptions() {
    if (!initDialog(eng::Size(kWidth, kHeight))) return false;
    setName("social-unlock");
    close_->setSpriteFrame(std::string("dialog-close-btn-18.png"));
    close_->setPosition(eng::Vec2(kWidth - 85, kHeight - 75));

    if (auto t = menu_art::label("Login\nTo Unlock", 58, eng::Color3B{0, 0, 0})) {
        t->setMpbLineSpacing(-10);
        t->setAlignment(eng::TextHAlignment::CENTER);
        t->setPosition(eng::Vec2(0.5f * kWidth, 0.78f * kHeight));
        panel_->addChild(t, 2);
    }
    auto fb = menu_art::sprite("fb-icon-large.png");
    fb->setPosition(eng::Vec2(0.5f * kWidth, 0.53f * kHeight));
    panel_->addChild(fb, 2);

    login_ = blueButton(416, eng::Color3B{38, 90, 186});
    login_->setName("btn-login");
    login_->setPosition(eng::Vec2(0.5f * kWidth, 0.29f * kHeight));
    panel_->addChild(login_, 2);
    if (auto t = menu_art::label("Login To Facebook", 30, eng::Color3B::white())) {
        t->setPosition(eng::Vec2(0.5f * kWidth + 15, 0.29f * kHeight));
        panel_->addChild(t, 3);
    }
    auto icon = menu_art::sprite("fb-icon.png");
    // Icon and caption are siblings of the button, so they use panel coordinates: 318 - 168 = 150
    // for the icon, 318 + 15 = 333 for the caption.
    icon->setPosition(eng::Vec2(login_->getPositionX() - 168, 0.29f * kHeight));
    panel_->addChild(icon, 3);

    noThanks_ = blueButton(336, eng::Color3B{241, 78, 81});
    noThanks_->setName("btn-no-thanks");
    noThanks_->setPosition(eng::Vec2(0.5f * kWidth, 0.17f * kHeight));
    panel_->addChild(noThanks_, 2);
    if (auto t = menu_art::label("No Thanks", 30, eng::Color3B::white())) {
        // This caption is a child of the button, so its position is local: half of 336 by 77 is
        // (168, 38.5).
        t->setPosition(eng::Vec2(noThanks_->getContentSize().width / 2, noThanks_->getContentSize().height / 2));
        noThanks_->addChild(t);
    }
    addEvents();
    return true;
}

void SocialUnlock::addEvents() {
    menu_art::addDialogTap(this, login_.get(), [this] { hide(EventType::LOGIN); });
    menu_art::addDialogTap(this, noThanks_.get(), [this] { hide(EventType::CLOSE); });
}

void SocialUnlock::show() { ModalDialog::show(true); }

void SocialUnlock::hide(EventType event) {
    // A dialog that isn't visible sends no event.
    if (!isVisible()) return;
    ModalDialog::hide();
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, event] { buttonEvent(event); })}));
}

void SocialUnlock::buttonEvent(EventType event) {
    // CLOSE needs no work here, as the dialog is already closing.
    if (event == EventType::LOGIN) PCFBConnect();
}

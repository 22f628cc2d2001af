// CriticalUpdate.cpp: the prompt's layout and its "Update" button.
#include "privacy/CriticalUpdate.h"

#include "app/GameConfig.h"
#include "app/MpbLabel.h"
#include "engine/nodes/Label.h"
#include "engine/services/OpenUrl.h"
#include "platform/PlatformCalls.h"
#include "privacy/PrivacyRules.h"

// Builds a modal prompt with a title, a picture, a text and one button that opens the update link.
// createDialog hands out the dialog only when initContent succeeds, and null otherwise. The
// button's callback goes through the static openUpdatePage, which can also be called without a
// dialog.
eng::Ptr<CriticalUpdate> CriticalUpdate::createDialog() {
    eng::Ptr<CriticalUpdate> d(new CriticalUpdate());
    return d->initContent() ? d : nullptr;
}

bool CriticalUpdate::openUpdatePage() {
    // The link is chosen from the game configuration and the running platform at the moment of the
    // call, not when the dialog is built.
    return eng::OpenUrl::open(privacy_rules::updateLink(GameConfig::getInstance(), PCGetOS()));
}

bool CriticalUpdate::initContent() {
    // Must come first: the inherited panel_, panelSize_ and close_ are used from here on.
    if (!initDialog(eng::Size(636, 760))) return false;
    setName("CriticalUpdate");
    const float W = panelSize_.width, H = panelSize_.height;
    close_->setSpriteFrame("dialog-close-btn-18.png");
    // Title, picture and text are each optional: one that cannot be created is left out and the
    // prompt still opens.
    if (auto title = eng::Label::createWithTTF("Critical Update", "fonts/MuseoSansRounded-1000.ttf", 42, eng::Size(),
                                               eng::TextHAlignment::CENTER)) {
        title->setName("update-title");
        title->setTextColor(eng::Color4B{77, 77, 77, 255});
        title->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        title->setPosition(eng::Vec2(W * 0.5f, H - 95));
        panel_->addChild(title, 2);
    }
    if (auto picture = eng::Sprite::createWithSpriteFrameName("critical_update.png")) {
        picture->setName("update-picture");
        picture->setPosition(eng::Vec2(W * 0.5f, H - 290));
        panel_->addChild(picture, 2);
    }
    if (auto text = MpbLabel::create("We've made some bug fixes,\nupdate immediately to enjoy the\nnewest version of our game.",
                                     28, MpbLabel::TTF)) {
        text->setName("update-text");
        text->setColor(eng::Color3B{106, 106, 106});
        text->setPosition(eng::Vec2(W * 0.5f, 250));
        panel_->addChild(text, 2);
    }
    auto button = eng::Sprite::createWithSpriteFrameName("button1.png");
    // Unlike the parts above, the button may not be missing, so a blank sprite stands in when the
    // frame is not found.
    if (!button) button = eng::Sprite::create();
    button->setName("update-button");
    button->setColor(eng::Color3B{126, 190, 34});
    button->setPosition(eng::Vec2(W * 0.5f, 105));
    if (auto label = MpbLabel::create("Update", 32, MpbLabel::TTF)) {
        label->setColor(eng::Color3B::white());
        label->setPosition(eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        button->addChild(label);
    }
    // The result of openUpdatePage is dropped, so a refused link shows the player nothing.
    addButton(button, [] { openUpdatePage(); }, 0.15f);
    return true;
}

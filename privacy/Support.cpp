// Support.cpp: the dialog's layout and its send button.
#include "privacy/Support.h"

#include "app/GameConfig.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/nodes/Label.h"
#include "platform/PlatformCalls.h"
#include "privacy/PrivacyRules.h"
#include "sync/SyncHelper.h"

namespace {
// Lays out a feedback dialog with a support address, a short message, a send button and a
// no-thanks button. initContent first lets initDialog set up the panel and goes on only if that
// succeeds, then places its own nodes on it. The send button calls emailBody when it is pressed,
// not when the dialog is built, and hands the text to PCSupportEmail.
const eng::Color3B kInk{77, 77, 77};
}

eng::Ptr<Support> Support::createDialog() {
    eng::Ptr<Support> d(new Support());
    return d->initContent() ? d : nullptr;
}

// Static, so the text can be had without opening a dialog. Cohort 3 and game id "77" give the two
// lines "COHORT : 3" and "GAME ID : 77", a form that parseSupportBody can read back.
std::string Support::emailBody() {
    return privacy_rules::supportBody(MpbGame::getInstance()->getCohortNumber(), SyncHelper::getInstance()->getFbId());
}

bool Support::initContent() {
    if (!initDialog(eng::Size(636, 900))) return false;
    setName("Support");
    // Labels and logo are placed down from the top edge, as H minus an offset, and the buttons up
    // from the bottom at 230 and 125. A change of the panel's height therefore moves the gap
    // between the two groups.
    const float W = panelSize_.width, H = panelSize_.height;
    close_->setSpriteFrame("reprt_ad_close.png");
    if (auto title = MpbLabel::create("Feedback", 52, MpbLabel::TTF)) {
        title->setName("support-title");
        title->setColor(kInk);
        title->setPosition(eng::Vec2(W * 0.5f, H - 90));
        panel_->addChild(title, 2);
    }
    if (auto logo = eng::Sprite::createWithSpriteFrameName("feedback-logo.png")) {
        logo->setName("support-logo");
        logo->setPosition(eng::Vec2(W * 0.5f, H - 260));
        panel_->addChild(logo, 2);
    }
    // The address comes from the configuration, so its length is not known here; the width given
    // to setAutoScale is the panel's less 100, or 536 for a panel 636 wide.
    if (auto address = MpbLabel::create(GameConfig::getInstance().supportEmail, 26, MpbLabel::TTF)) {
        address->setName("support-address");
        address->setColor(eng::Color3B{37, 143, 217});
        address->setPosition(eng::Vec2(W * 0.5f, H - 390));
        address->setAutoScale(W - 100);
        panel_->addChild(address, 2);
    }
    if (auto message = MpbLabel::create("If you are experiencing a problem or\nhave a suggestion, we'd love to hear\nfrom you!",
                                        28, MpbLabel::TTF)) {
        message->setName("support-message");
        message->setColor(kInk);
        message->setPosition(eng::Vec2(W * 0.5f, H - 500));
        panel_->addChild(message, 2);
    }
    auto send = eng::Sprite::createWithSpriteFrameName("send-emal-button.png");
    // A label or logo that cannot be made is left out, but a button gets an empty sprite, because
    // the calls that follow use the node without a check.
    if (!send) send = eng::Sprite::create();
    send->setName("support-send");
    send->setPosition(eng::Vec2(W * 0.5f, 230));
    addButton(send, [] { PCSupportEmail(emailBody()); }, 0.15f);
    auto noThanks = eng::Sprite::createWithSpriteFrameName("no-thanks-support.png");
    if (!noThanks) noThanks = eng::Sprite::create();
    noThanks->setName("support-no-thanks");
    noThanks->setPosition(eng::Vec2(W * 0.5f, 125));
    // No action is passed here, unlike for the send button, so this choice sends nothing.
    addButton(noThanks);
    return true;
}

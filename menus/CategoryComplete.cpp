// CategoryComplete.cpp: "Well Done!" with the category tile in a turning glow; CONTINUE! goes
// back to the lobby, closing stays in level selection.
#include "menus/CategoryComplete.h"
#include "menus/LobbyScene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerRadialGradient.h"
#include "menus/MenuArt.h"

// Stacks the title, glow, tile, icon, caption and button on one panel and returns the dialog only
// if that set-up succeeded. A tap on the button calls hide with CONTINUE, which closes through
// ModalDialog and passes the event to buttonEvent 0.2 s later; that waits another 0.1 s and
// replaces the scene with the lobby. A plain close takes the same path, but buttonEvent drops it.
eng::Ptr<CategoryComplete> CategoryComplete::createDialog() {
    eng::Ptr<CategoryComplete> d(new CategoryComplete());
    return d->initOptions() ? d : nullptr;
}

// Type 2 and unlisted types share full size; type 0 shows the 600 wide dialog at 600 * 0.83 = 498.
float CategoryComplete::scaleFor(int t) {
    switch (t) {
        case 0: return 0.83f;
        case 1: return 0.93f;
        case 3: return 0.98f;
        default: return 1.0f;
    }
}

bool CategoryComplete::initOptions() {
    // The code below uses catcher_, close_ and panel_ untested, so a failed base set-up has to
    // stop here.
    if (!initDialog(eng::Size(kWidth, kHeight))) return false;
    setName("category-complete");
    dialogScale_ = scaleFor(game_->getScreenType());
    catcher_->setScale(dialogScale_);
    close_->setSpriteFrame(std::string("dialog-close-btn-18.png"));
    close_->setPosition(eng::Vec2(kWidth - 85, kHeight - 75));

    PuzzleHelper* ph = PuzzleHelper::getInstance();
    const std::string id = ph->getCategory();
    if (auto t = menu_art::ttf("Well Done!", "fonts/MuseoSansRounded-1000.ttf", 76, eng::Color3B{0, 0, 0})) {
        t->setAdditionalKerning(-1);
        t->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        t->setPosition(eng::Vec2(0.5f * kWidth, 0.82f * kHeight));
        // Above the glow, whose white rim reaches up to the title.
        panel_->addChild(t, 5);
    }
    // Glow, rim, tile and icon share this centre, (300, 448); the radius is (600 - 120) / 2 = 240,
    // which leaves 60 on each side.
    const eng::Vec2 c(0.5f * kWidth, 0.56f * kHeight);
    const float r = (kWidth - 120) / 2;
    auto stencil = eng::DrawNode::create();
    stencil->drawSolidCircle(c, r, 0, 64, eng::Color4F{1, 1, 1, 1});
    auto clip = eng::ClippingNode::create(stencil.get());
    clip->setName("glow-clip");
    auto glow = menu_art::sprite("glow.png");
    glow->setPosition(c);
    glow->setColor(eng::Color3B{230, 254, 196});
    // Half a turn in 6 s, repeated, makes a full turn every 12 s.
    glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(6.0f, 180)));
    clip->addChild(glow);
    panel_->addChild(clip, 2);
    if (auto rim = eng::LayerRadialGradient::create(eng::Color4B{255, 255, 255, 0}, eng::Color4B{255, 255, 255, 255}, r, c, 0.4f)) {
        rim->setName("glow-rim");
        // The layer covers the visible size; the clip keeps it to the round glow.
        clip->addChild(rim);
    }

    if (auto tile = eng::Scale9Sprite::create("category-frame-0.png")) {
        tile->setCenterRectNormalized(eng::Rect(0.2f, 0.2f, 0.6f, 0.6f));
        tile->setPreferredSize(eng::Size(221, 221));
        tile->setColor(eng::Color3B{126, 190, 34});
        tile->setPosition(c);
        panel_->addChild(tile, 3);
    }
    float f = 1;
    // f is passed in with the id and read back below: left at 1, the icon is drawn at 1.5 times
    // its size.
    auto icon = menu_art::categoryIcon(id, f);
    icon->setName("icon-" + id);
    icon->setScale(1.5f * f);
    icon->setPosition(c);
    panel_->addChild(icon, 4);

    std::string title = ph->getCategoryTitle(id);
    // The unsigned char parameter matters: toupper is undefined for the negative values that bytes
    // of non-ASCII letters can have as plain char.
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char ch) { return std::toupper(ch); });
    char text[256];
    // A title too long for the buffer is cut, with the text still terminated at 255 bytes at most.
    std::snprintf(text, sizeof text, "You've completed the\n %s Category!", title.c_str());
    if (auto t = menu_art::ttf(text, "fonts/MuseoSansRounded-1000.ttf", 36, eng::Color3B{0, 0, 0})) {
        t->setAdditionalKerning(-1);
        t->setAlignment(eng::TextHAlignment::CENTER);
        t->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        t->setPosition(eng::Vec2(0.5f * kWidth, 0.31f * kHeight));
        panel_->addChild(t, 2);
    }
    auto button = menu_art::sprite("button1.png");
    button->setName("btn-continue");
    button->setColor(eng::Color3B{126, 190, 34});
    button->setPosition(eng::Vec2(0.5f * kWidth, 0.16f * kHeight));
    if (auto t = menu_art::label("CONTINUE!", 40, eng::Color3B::white())) {
        t->setPosition(eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        button->addChild(t);
    }
    panel_->addChild(button, 2);
    // Set before addEvents, which ties the tap to this node.
    continue_ = button;
    addEvents();
    return true;
}

void CategoryComplete::addEvents() {
    menu_art::addDialogTap(this, continue_.get(), [this] { hide(EventType::CONTINUE); });
}

void CategoryComplete::show(bool animated) {
    ModalDialog::show(animated);
    if (animated) {
        // Clears what already runs on dim_, so that this fade to 160 of 255 does not compete with
        // another.
        dim_->stopAllActions();
        dim_->runAction(eng::FadeTo::create(0.22f, 160));
    }
}

void CategoryComplete::hide(EventType event) {
    // A hidden dialog ignores the call, so it queues no further event.
    if (!isVisible()) return;
    // The ModalDialog:: prefix is needed: a plain hide() would pick the override, which calls this
    // method again with CLOSE.
    ModalDialog::hide();
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, event] { buttonEvent(event); })}));
}

void CategoryComplete::buttonEvent(EventType event) {
    // CLOSE ends here and the current scene stays.
    if (event != EventType::CONTINUE) return;
    runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), eng::CallFunc::create([] { eng::Director::getInstance()->replaceScene(LobbyScene::createScene("")); })}));
}

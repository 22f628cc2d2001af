// Rate.cpp: the rating dialog's layout and buttons.
#include "rewards/Rate.h"

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/nodes/Scale9Sprite.h"
#include "platform/PlatformCalls.h"

namespace {
// Builds the rating dialog: a title, a star, a line of text and two buttons on the panel the base
// dialog supplies. create() runs initContent(), which makes both buttons with this helper and
// hands them to addButton(); only the rate button is given an action here, rateTheApp(). A missing
// sprite frame gives null, and the caller then skips that button, so the dialog still opens. The
// text sits at half the box, e.g. at 220, 48 in a 440 by 96 button.
eng::Ptr<eng::Scale9Sprite> button(const char* frame, const char* name, const std::string& text, float size,
                                   eng::Size box, eng::Color3B tint) {
    eng::Ptr<eng::Scale9Sprite> b = eng::Scale9Sprite::createWithSpriteFrameName(frame);
    if (!b) return nullptr;
    b->setName(name);
    b->setPreferredSize(box);
    b->setColor(tint);
    if (auto l = MpbLabel::create(text, size, MpbLabel::TTF)) {
        l->setName(std::string(name) + "-text");
        l->setPosition(eng::Vec2(box.width / 2, box.height / 2));
        b->addChild(l);
    }
    return b;
}
}  // namespace

eng::Ptr<Rate> Rate::create() {
    eng::Ptr<Rate> d(new Rate());
    return d->initContent() ? d : nullptr;
}

bool Rate::initContent() {
    // The base setup must come first, because the panel, its size and the close button are used
    // below without a check. Its failure is the only one that makes create() return null.
    if (!initDialog(eng::Size(636, 800))) return false;
    setName("Rate");
    const float pw = panelSize_.width, ph = panelSize_.height;
    close_->setSpriteFrame("rate-close.png");
    if (auto title = MpbLabel::create("Love the Game?", 66, MpbLabel::TTF)) {
        title->setName("rate-title");
        title->setColor(eng::Color3B{20, 53, 77});
        title->setPosition(eng::Vec2(pw * 0.5f, ph * 0.83f));
        title->setAutoScale(pw - 150);
        panel_->addChild(title, 2);
    }
    if (auto star = eng::Sprite::createWithSpriteFrameName("rate-star.png")) {
        star->setName("rate-star");
        star->setPosition(eng::Vec2(pw * 0.5f, ph * 0.6f));
        panel_->addChild(star, 2);
    }
    if (auto line = MpbLabel::create("Tell us what you think!", 42, MpbLabel::TTF)) {
        line->setName("rate-line");
        line->setColor(eng::Color3B{60, 60, 60});
        line->setPosition(eng::Vec2(pw * 0.5f, ph * 0.4f));
        line->setAutoScale(pw - 80);
        panel_->addChild(line, 2);
    }
    // The "rewards" script command finds both buttons by name, so a rename has to be made there
    // too.
    if (auto rate = button("button2.png", "rate-the-app", "Rate the App", 41, eng::Size(440, 96), eng::Color3B{126, 190, 34})) {
        rate->setPosition(eng::Vec2(pw * 0.5f, ph * 0.25f));
        addButton(rate, [this] { rateTheApp(); }, 0.1f);
    }
    if (auto later = button("button1.png", "not-now", "Not Now", 26, eng::Size(240, 64), eng::Color3B{140, 150, 160})) {
        later->setPosition(eng::Vec2(pw * 0.5f, ph * 0.11f));
        addButton(later);
    }
    return true;
}

void Rate::rateTheApp() {
    game_->playSound("sounds/Guess_ButtonClick.mp3");
    PCRateApp();
}

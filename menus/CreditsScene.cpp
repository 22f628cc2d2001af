// CreditsScene.cpp: one entry a work (name, use, maker, licence, link), fitted to the screen.
#include "menus/CreditsScene.h"

#include "app/MpbLabel.h"
#include "engine/core/Director.h"
#include "menus/Credits.h"
#include "menus/LobbyScene.h"
#include "menus/MenuCalls.h"

namespace {

// Lays the shared credits list out as one column, shrinks it to fit between title and Back button,
// and leaves on Back or the back key. initCredits builds the nodes, and onEnter then registers the
// button for touches, so it relies on that set-up. The menu hook pushes the page over the running
// scene, which is what lets close return there by popping.
constexpr float kTextWidth = 560;
constexpr float kGap = 26;
const eng::Color4B kBackground{14, 40, 59, 255};
const eng::Color3B kWorkColour{255, 214, 90};
const eng::Color3B kTextColour{255, 255, 255};
const eng::Color3B kSubtleColour{150, 200, 235};

// The anchor is at the top centre, so a label's position is its upper edge; the stacking in
// initCredits depends on that.
eng::Ptr<MpbLabel> textLabel(const std::string& text, float size, const eng::Color3B& colour) {
    eng::Ptr<MpbLabel> l = MpbLabel::create(text, size, MpbLabel::TTF);
    if (!l) return nullptr;
    l->setMaxLineWidth(kTextWidth);
    l->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::TOP);
    l->setAnchorPoint(eng::Vec2(0.5f, 1));
    l->setColor(colour);
    return l;
}

}  // namespace

eng::Ptr<eng::Scene> CreditsScene::createScene() { return makeTaggedScene(create().get(), kSceneTag); }

eng::Ptr<CreditsScene> CreditsScene::create() {
    eng::Ptr<CreditsScene> c(new CreditsScene());
    return c->initCredits() ? c : nullptr;
}

void CreditsScene::installMenuHook() {
    MenuHooks::get().showCredits = [] {
        // If the scene cannot be made, nothing is pushed and the running one stays.
        if (eng::Ptr<eng::Scene> s = createScene()) eng::Director::getInstance()->pushScene(s.get());
    };
}

bool CreditsScene::initCredits() {
    if (!initWithColor(kBackground)) return false;
    const float top = visibleHeight - topBarHeight;
    if (auto title = MpbLabel::create("Credits", 48, MpbLabel::TTF)) {
        title->setName("credits-title");
        title->setColor(kTextColour);
        title->setPosition(eng::Vec2(visibleWidth / 2, top - 60));
        addChild(title.get(), 10);
    }

    // The entries stack downwards from y 0 of the list node, which is then fitted between the
    // title and the Back button.
    list_ = eng::Node::create();
    list_->setName("credits-list");
    float y = 0;
    auto place = [&](eng::Ptr<MpbLabel> l, const std::string& name) {
        // A label that could not be made takes no room: y stays where it was.
        if (!l) return;
        l->setName(name);
        l->setPosition(eng::Vec2(0, y));
        // The next label starts 6 below this one: a height of 40 takes y from 0 to -46.
        y -= l->getContentSize().height + 6;
        list_->addChild(l.get());
    };
    place(textLabel("Made by others, used under these licences; their full texts ship with the game.",
                    24, kSubtleColour),
          "credits-intro");
    y -= kGap;
    for (const Credit& c : gameCredits()) {
        place(textLabel(c.work, 34, kWorkColour), "credit-" + c.work);
        place(textLabel(c.used + "\n" + c.author + "\n" + c.licence + ", " + c.link, 24, kTextColour),
              "credit-" + c.work + "-text");
        y -= kGap;
    }
    // y has run negative, so its opposite is the height used, including the gap after the last
    // entry.
    const float height = -y;
    // The Back bar spans y 50 to 134, so the list ends 16 above it.
    const float backTop = 150;
    const float room = top - 120 - backTop;
    // Shrinks but never enlarges: a height of 1200 in a room of 900 gives 0.75, a height of 600
    // stays at 1.
    const float scale = height > room ? room / height : 1.0f;
    list_->setScale(scale);
    // Spare room is split evenly above and below: 600 in 900 starts 150 lower. A shrunk list fills
    // the room, so its offset is 0.
    list_->setPosition(eng::Vec2(visibleWidth / 2, top - 120 - (room - height * scale) / 2));
    addChild(list_.get(), 10);

    back_ = eng::LayerColor::create(eng::Color4B{118, 189, 34, 255}, 260, 84);
    back_->setName("credits-back");
    // 130 is half the bar's width of 260, which centres it; the text at (130, 42) is the middle of
    // the bar.
    back_->setPosition(eng::Vec2(visibleWidth / 2 - 130, 50));
    if (auto text = MpbLabel::create("Back", 36, MpbLabel::TTF)) {
        text->setPosition(eng::Vec2(130, 42));
        back_->addChild(text.get());
    }
    addChild(back_.get(), 10);
    return true;
}

void CreditsScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(back_.get());
    // Input is turned on last, once the button is registered.
    inputEnabled = true;
}

void CreditsScene::onTouch(eng::Node* node) {
    if (node == back_.get()) close();
}

void CreditsScene::onBackButtonPressed() { close(); }

void CreditsScene::close() {
    eng::Director* d = eng::Director::getInstance();
    // Opened over another scene it returns there; run on its own it goes to the lobby.
    if (d->getSceneCount() > 1) d->popScene();
    else if (eng::Ptr<eng::Scene> lobby = LobbyScene::createScene("")) d->replaceScene(lobby.get());
}

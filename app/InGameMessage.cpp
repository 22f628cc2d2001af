// InGameMessage.cpp: a dimmed, touch-swallowing panel with a title, the text and an OK button.
#include "app/InGameMessage.h"

#include <algorithm>

#include "engine/core/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/services/MessageBox.h"

namespace {

constexpr const char* kFont = "fonts/MuseoSansRounded-900.ttf";

// Messages not yet shown, oldest first. The one on screen has already been taken out, so an empty
// queue does not mean that nothing is showing.
std::deque<std::pair<std::string, std::string>>& waiting() {
    static std::deque<std::pair<std::string, std::string>> q;
    return q;
}

// Messages live in the director's notification node, above every scene: a scene change (the
// splash moving on, say) must not take a message away before the player has read it.
eng::Node* overlay() {
    eng::Director* d = eng::Director::getInstance();
    // Made on first use; a notification node that is already set is shared, not replaced.
    if (!d->getNotificationNode()) {
        eng::Ptr<eng::Node> n = eng::Node::create();
        n->setName("notifications");
        d->setNotificationNode(n.get());
    }
    return d->getNotificationNode();
}

// Goes by the child's name alone. dismiss() renames its panel, so a closed one that has not yet
// left the tree does not count.
bool showing() { return overlay()->getChildByName(InGameMessage::kName) != nullptr; }

// The touch is converted to the node's own space, where its box starts at 0,0 wherever the panel
// stands. Points on the edges count as hits, and a null node is never hit.
bool hit(eng::Node* n, eng::Touch* t) {
    if (!n) return false;
    const eng::Vec2 p = n->convertToNodeSpace(t->getLocation());
    const eng::Size& sz = n->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= sz.width && p.y <= sz.height;
}

// A label when the font loads; the message still blocks and closes without one.
eng::Ptr<eng::Label> text(const std::string& s, float size, float width, const eng::Color3B& colour) {
    eng::TTFConfig config;
    config.fontFilePath = kFont;
    config.fontSize = size;
    eng::Ptr<eng::Label> l = eng::Label::createWithTTF(config, s, eng::TextHAlignment::CENTER, width);
    if (l) l->setColor(colour);
    return l;
}

}  // namespace

// Registers a function rather than a panel; panels are made one per message in showNext().
void InGameMessage::install() { eng::MessageBox::setInGameFallback(&InGameMessage::present); }

// Every message passes through the queue, so they appear one at a time in order of arrival. With
// A, B and C presented in a row, A shows at once, and closing A brings up B through dismiss().
void InGameMessage::present(const std::string& title, const std::string& message) {
    waiting().emplace_back(title, message);
    if (!showing()) showNext();
}

void InGameMessage::showNext() {
    if (waiting().empty()) return;
    // The pair is copied out, so the strings stay valid once the queue entry is removed.
    auto [title, message] = waiting().front();
    waiting().pop_front();
    eng::Ptr<InGameMessage> m(new InGameMessage());
    if (!m->initWith(title, message)) return;
    // From here the overlay keeps the panel alive; the local pointer ends with this function.
    overlay()->addChild(m.get(), kZOrder);
}

bool InGameMessage::initWith(const std::string& title, const std::string& message) {
    if (!Layer::init()) return false;
    // showing() finds the panel by this name, so it must be set before the panel joins the
    // overlay.
    setName(kName);
    title_ = title;
    message_ = message;
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    setContentSize(vs);
    // The layer starts at the visible origin, so the positions of its children below need no
    // offset of their own.
    setPosition(origin);

    eng::Ptr<eng::LayerColor> dim = eng::LayerColor::create(eng::Color4B{0, 0, 0, 170}, vs.width, vs.height);
    dim->setName("in-game-message-dim");
    addChild(dim.get());

    // 86% of the width, at most 560: a view 500 wide gives 430, one 800 wide gives 560. The labels
    // wrap at 60 less, which leaves 30 free on each side.
    const float w = std::min(vs.width * 0.86f, 560.0f);
    eng::Ptr<eng::Label> t = text(title, 34, w - 60, eng::Color3B{40, 40, 40});
    eng::Ptr<eng::Label> body = text(message, 26, w - 60, eng::Color3B{70, 70, 70});
    // Without a label a height of 40 stands in, so the panel keeps its shape and OK stays within
    // reach.
    const float th = t ? t->getContentSize().height : 40;
    const float bh = body ? body->getContentSize().height : 40;
    const float okH = 76, gap = 24;
    // Four gaps and three rows: with title and text 40 high each, 4 * 24 + 40 + 40 + 76 = 252.
    // Heights are measured from the bottom, so the title's top is at 228, the text's at 164, and
    // OK fills 24 to 100.
    const float h = gap + th + gap + bh + gap + okH + gap;
    eng::Ptr<eng::LayerColor> panel = eng::LayerColor::create(eng::Color4B{250, 250, 250, 255}, w, h);
    panel->setName("in-game-message-panel");
    panel->setPosition(eng::Vec2((vs.width - w) / 2, (vs.height - h) / 2));
    addChild(panel.get());
    panel_ = panel.get();
    if (t) {
        t->setName("in-game-message-title");
        // Anchored at the top middle, so the lines run downwards from the given height.
        t->setAnchorPoint(eng::Vec2(0.5f, 1));
        t->setPosition(eng::Vec2(w / 2, h - gap));
        panel->addChild(t.get());
    }
    if (body) {
        body->setName("in-game-message-text");
        body->setAnchorPoint(eng::Vec2(0.5f, 1));
        body->setPosition(eng::Vec2(w / 2, h - gap - th - gap));
        panel->addChild(body.get());
    }
    eng::Ptr<eng::LayerColor> ok = eng::LayerColor::create(eng::Color4B{76, 175, 80, 255}, w * 0.5f, okH);
    ok->setName(kOkName);
    // Half the panel's width starting at a quarter of it, which centres the button: in a panel 560
    // wide it runs from 140 to 420.
    ok->setPosition(eng::Vec2(w * 0.25f, gap));
    panel->addChild(ok.get());
    if (eng::Ptr<eng::Label> okText = text("OK", 32, w * 0.5f, eng::Color3B{255, 255, 255})) {
        okText->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // Measured inside the button, which is w * 0.5 wide, so w * 0.25 is its middle.
        okText->setPosition(eng::Vec2(w * 0.25f, okH / 2));
        ok->addChild(okText.get());
    }
    ok_ = ok.get();

    // Every touch is taken; a tap that ends on OK closes the message.
    auto touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    // The listeners capture this object, so they must not outlive it; they are bound to this node
    // and dismiss() takes them off.
    touch->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        if (hit(ok_, t)) dismiss();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    auto keys = eng::EventListenerKeyboard::create();
    // Presses and releases are both stopped here, so the screen beneath does not react to keys
    // while a message is up.
    keys->onKeyPressed = [](eng::EventKeyboard::KeyCode, eng::Event* e) { e->stopPropagation(); };
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event* e) {
        e->stopPropagation();
        // Back closes on release. Closing on the press would take this listener away and leave the
        // release to whatever listens next.
        if (code == eng::EventKeyboard::KeyCode::KEY_BACK) dismiss();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void InGameMessage::dismiss() {
    // The node stays until the next frame, so a second close could still arrive; it would call
    // showNext() again and put two messages up at once.
    if (closing_) return;
    closing_ = true;
    // Gone for the player at once; the node itself leaves at the next frame, outside the
    // dispatch that is running its listener. The next message follows straight away.
    setName("in-game-message-closed");
    setVisible(false);
    // Done now rather than when the node leaves, so the hidden layer does not go on swallowing
    // touches and keys.
    eng::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    runAction(eng::RemoveSelf::create());
    showNext();
}

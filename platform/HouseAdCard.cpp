// HouseAdCard.cpp: the house promotion card: layout, countdown, close and the swallowed input.
#include "platform/HouseAdCard.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"

namespace {
// Shows one modal promotion card at a time and calls back when it ends. present builds the card,
// closes the one in gCurrent if there is one, and hangs the new card on the notification node.
// From then on update counts the time down while the touch and key listeners wait for an early
// close. Both ways out meet in finish, which acts once and decides whether the callback runs.
constexpr const char* kFont = "fonts/MuseoSansRounded-900.ttf";
HouseAdCard* gCurrent = nullptr;

// Null when the label cannot be made. The callers test for it and leave that piece of text out, so
// the card still counts down and closes without it. A width of 0 sets no line limit.
eng::Ptr<eng::Label> text(const std::string& s, float size, eng::Color4B colour, float width = 0) {
    eng::Ptr<eng::Label> l = eng::Label::createWithTTF(s, kFont, size);
    if (!l) return nullptr;
    l->setTextColor(colour);
    l->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    l->setAlignment(eng::TextHAlignment::CENTER);
    if (width > 0) l->setMaxLineWidth(width);
    return l;
}

bool inside(eng::Node* n, eng::Vec2 world) {
    eng::Vec2 p = n->convertToNodeSpace(world);
    return p.x >= 0 && p.y >= 0 && p.x <= n->getContentSize().width && p.y <= n->getContentSize().height;
}

// Rounds up, so 4.2 s left reads as 5 and the text reaches 0 only when the time is up. A last
// frame that overshoots below zero also reads as 0.
std::string countdownText(bool rewarded, double remaining) {
    const int s = int(std::ceil(std::max(0.0, remaining)));
    return rewarded ? "Reward in " + std::to_string(s) + " s" : "Closes in " + std::to_string(s) + " s";
}
}  // namespace

eng::Ptr<HouseAdCard> HouseAdCard::create(const std::string& kind, double seconds, std::function<void()> done) {
    eng::Ptr<HouseAdCard> c(new HouseAdCard());
    return c->initCard(kind, seconds, std::move(done)) ? c : nullptr;
}

HouseAdCard* HouseAdCard::current() { return gCurrent; }

HouseAdCard* HouseAdCard::present(const std::string& kind, double seconds, std::function<void()> done) {
    eng::Director* d = eng::Director::getInstance();
    eng::Ptr<HouseAdCard> card = create(kind, seconds, std::move(done));
    if (!card) return nullptr;
    eng::Node* host = d->getNotificationNode();
    if (!host) {
        eng::Ptr<eng::Node> n = eng::Node::create();
        n->setName("notifications");
        d->setNotificationNode(n.get());
        host = n.get();
    }
    // One card at a time: a new request ends the one showing (as closed early).
    if (gCurrent) gCurrent->closeEarly();
    // The old card has finished by now and cleared gCurrent, and its callback, if due, has already
    // run. Setting gCurrent before that close would make the new card end itself.
    host->addChild(card);
    gCurrent = card.get();
    return card.get();
}

bool HouseAdCard::initCard(const std::string& kind, double seconds, std::function<void()> done) {
    rewarded_ = kind == "rewarded";
    // Zero or negative seconds give a card that ends at its first update.
    remaining_ = seconds > 0 ? seconds : 0;
    done_ = std::move(done);
    setName("house-ad");
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    setContentSize(vs);

    auto dim = eng::LayerColor::create(eng::Color4B{0, 0, 0, 200}, vs.width, vs.height);
    dim->setName("house-ad-dim");
    addChild(dim, 0);

    // The card keeps a margin on small screens: a visible size of 480 x 700 gives 420 x 540, while
    // 750 x 1334 gives the full 560 x 660, placed 95 from the left edge.
    const float cw = std::min(560.0f, vs.width - 60), ch = std::min(660.0f, vs.height - 160);
    auto card = eng::LayerColor::create(eng::Color4B{250, 246, 234, 255}, cw, ch);
    card->setName("house-ad-card");
    card->setPosition(eng::Vec2((vs.width - cw) / 2, (vs.height - ch) / 2));
    addChild(card, 1);
    auto band = eng::LayerColor::create(eng::Color4B{37, 143, 217, 255}, cw, 70);
    band->setPosition(eng::Vec2(0, ch - 70));
    card->addChild(band, 1);
    if (auto tag = text("HOUSE PROMOTION", 26, eng::Color4B{255, 255, 255, 255})) {
        tag->setName("house-ad-label");
        tag->setPosition(eng::Vec2(cw / 2, ch - 35));
        card->addChild(tag, 2);
    }
    if (auto head = text("Tavora", 72, eng::Color4B{20, 53, 77, 255})) {
        head->setPosition(eng::Vec2(cw / 2, ch * 0.68f));
        card->addChild(head, 2);
    }
    if (auto body = text("New crosswords every day.\nTell a friend who loves puzzles!", 28,
                         eng::Color4B{60, 70, 80, 255}, cw - 60)) {
        body->setPosition(eng::Vec2(cw / 2, ch * 0.47f));
        card->addChild(body, 2);
    }
    if (auto note = text(rewarded_ ? "Watch to the end for your reward.\nClosing now forfeits it."
                                   : "An advertisement of our own.",
                         22, eng::Color4B{110, 110, 110, 255}, cw - 60)) {
        note->setPosition(eng::Vec2(cw / 2, ch * 0.3f));
        card->addChild(note, 2);
    }
    if (auto count = text(countdownText(rewarded_, remaining_), 34, eng::Color4B{126, 150, 34, 255})) {
        count->setName("house-ad-countdown");
        count->setPosition(eng::Vec2(cw / 2, ch * 0.13f));
        card->addChild(count, 2);
        countdown_ = count.get();
    }
    auto close = eng::LayerColor::create(eng::Color4B{20, 53, 77, 255}, 56, 56);
    close->setName("house-ad-close");
    // Places the 56-unit button inside the 70-unit band, 7 from its top and bottom and 6 from the
    // card's right edge. A change to the band's height needs a new offset here.
    close->setPosition(eng::Vec2(cw - 62, ch - 63));
    if (auto x = text("X", 30, eng::Color4B{255, 255, 255, 255})) {
        x->setPosition(eng::Vec2(28, 28));
        close->addChild(x);
    }
    card->addChild(close, 3);
    close_ = close.get();

    // The card is modal: it takes every touch and the back key while it shows.
    auto touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch, which is what lets it be swallowed and brings onTouchEnded.
    // The close button has no listener of its own; the release point is tested against it instead.
    touches->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
        if (close_ && inside(close_, t->getLocation())) closeEarly();
    };
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, dim.get());
    auto keys = eng::EventListenerKeyboard::create();
    // Other keys do nothing here but are stopped as well. closeEarly may release the card, so what
    // follows it uses only the event and no member.
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event* e) {
        if (code == eng::EventKeyboard::KeyCode::KEY_BACK) closeEarly();
        if (e) e->stopPropagation();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    scheduleUpdate();
    return true;
}

void HouseAdCard::update(float dt) {
    if (finished_) return;
    remaining_ -= dt;
    if (countdown_) countdown_->setString(countdownText(rewarded_, remaining_));
    // The small tolerance ends the card when repeated subtraction leaves a tiny remainder above
    // zero. finish stays the last statement because the card may be gone after it.
    if (remaining_ <= 1e-6) finish(true);
}

void HouseAdCard::closeEarly() { finish(false); }

void HouseAdCard::finish(bool completed) {
    if (finished_) return;
    // Set before anything else, so a second close or an update during the teardown returns at the
    // guard above.
    finished_ = true;
    unscheduleUpdate();
    if (gCurrent == this) gCurrent = nullptr;
    // Removal from the parent can drop the last reference, so this one keeps the card alive until
    // the function returns; rewarded_ is still read after it.
    eng::Ptr<HouseAdCard> keep(this);
    std::function<void()> done = std::move(done_);
    removeFromParent();
    // A rewarded video pays only when it was watched to the end.
    if (done && (completed || !rewarded_)) done();
}

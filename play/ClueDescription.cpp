// ClueDescription.cpp: the words panel of a picture clue, its long press and its key.
#include "play/ClueDescription.h"

#include <cctype>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "play/ClueView.h"

namespace {

// Shows a picture clue's description in a panel above the clue, opened by a long press or the Tab
// key. A touch on the clue starts a one-shot timer on the host under this key; moving too far,
// lifting or cancelling removes the timer, and if it fires, show() opens the panel. A touch while
// the words show marks them for dismissal on release instead. build() must succeed first, and
// setDescription() follows for each new clue.
const char* kHoldKey = "clueDescriptionHold";
constexpr float kPanelWidth = 560;
constexpr float kPanelHeight = 150;
constexpr float kTextWidth = 510;

bool pictured(ClueView::Kind k) {
    return k == ClueView::Kind::PICTURE || k == ClueView::Kind::EMOJI || k == ClueView::Kind::ANIMATION;
}

// The point is converted to the node's own space, so the node's scale is accounted for and the
// unscaled content size is the right bound. Edges count as inside; a null or hidden node is never
// hit.
bool inside(eng::Node* n, eng::Vec2 world) {
    if (!n || !n->isVisible()) return false;
    const eng::Vec2 p = n->convertToNodeSpace(world);
    const eng::Size& s = n->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

}  // namespace

bool ClueDescription::build(eng::Node* host, const ClueView* clue, const eng::Size& visible, float scale) {
    host_ = host;
    clue_ = clue;
    panel_ = eng::Scale9Sprite::createWithSpriteFrameName("load-box.png");
    label_ = MpbLabel::create("", 30, MpbLabel::TTF);
    // Failure is reported before anything is attached to the host.
    if (!panel_ || !label_) return false;
    panel_->setName("clue-description");
    panel_->setPreferredSize(eng::Size(kPanelWidth, kPanelHeight));
    panel_->setScale(scale);
    // Dark on the white frames, so the words stand apart from the clue beneath.
    panel_->setColor(eng::Color3B(20, 48, 70));
    panel_->setPosition(visible.width / 2, visible.height / 2);
    label_->setName("clue-description-text");
    label_->setMaxLineWidth(kTextWidth);
    label_->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    label_->setColor(eng::Color3B(255, 255, 255));
    label_->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    panel_->addChild(label_.get());
    panel_->setVisible(false);
    // Above the picture and animation frames (z 1001).
    host->addChild(panel_.get(), 1002);

    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // The callbacks capture this object, so it must outlive the listener.
    listener_->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return touchBegan(t); };
    listener_->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
        const eng::Vec2 d = t->getLocation() - holdStart_;
        // Squared lengths avoid a root: a drift of (15, 20) gives 625, over 24 squared = 576, and
        // ends the hold, while (10, 20) gives 500 and keeps it.
        if (holding_ && d.x * d.x + d.y * d.y > kHoldSlack * kHoldSlack) cancelHold();
    };
    listener_->onTouchEnded = [this](eng::Touch*, eng::Event*) {
        cancelHold();
        // The flag is set only by a touch that began with the words showing, so lifting the finger
        // after the opening long press leaves them up.
        if (dismissOnRelease_) hide();
        dismissOnRelease_ = false;
    };
    listener_->onTouchCancelled = [this](eng::Touch*, eng::Event*) {
        cancelHold();
        dismissOnRelease_ = false;
    };
    // The host is drawn beneath its keys and buttons, so they see their touches first.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), host);
    return true;
}

void ClueDescription::setDescription(const std::string& text) {
    // Hiding also cancels a running hold, so a press begun on the old clue cannot open the new
    // words.
    hide();
    text_ = text;
}

bool ClueDescription::isAvailable() const { return clue_ && pictured(clue_->getKind()) && !text_.empty(); }

void ClueDescription::show() {
    if (!isAvailable() || !panel_) return;
    std::string shown = text_;
    // isAvailable has ruled out an empty text, so shown[0] exists. The cast is needed because
    // toupper takes no negative char values.
    shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    label_->setString(shown);
    // Over the clue box where it has come to rest.
    if (eng::Node* box = clue_->activeBox()) panel_->setPosition(box->getPosition());
    panel_->setVisible(true);
    showing_ = true;
}

void ClueDescription::hide() {
    cancelHold();
    if (panel_) panel_->setVisible(false);
    showing_ = false;
}

bool ClueDescription::handleKey(eng::EventKeyboard::KeyCode code) {
    // Tab is reported as unused when there are no words, so the caller may handle it otherwise.
    if (code != eng::EventKeyboard::KeyCode::KEY_TAB || !isAvailable()) return false;
    if (showing_) hide();
    else show();
    return true;
}

bool ClueDescription::touchBegan(eng::Touch* t) {
    if (!host_ || !host_->isVisible() || !isAvailable()) return false;
    // While the words show, a touch anywhere on them or the clue puts them away on release.
    if (showing_ && (inside(panel_.get(), t->getLocation()) || inside(clue_->activeBox(), t->getLocation()))) {
        dismissOnRelease_ = true;
        return true;
    }
    if (!inside(clue_->activeBox(), t->getLocation())) return false;
    holding_ = true;
    holdStart_ = t->getLocation();
    host_->scheduleOnce([this](float) {
        // The timer has run, so nothing is left to unschedule. The host is tested again because it
        // may have been hidden during the wait.
        holding_ = false;
        if (host_->isVisible()) show();
    }, kHoldSeconds, kHoldKey);
    return true;
}

void ClueDescription::cancelHold() {
    if (holding_ && host_) host_->unschedule(kHoldKey);
    holding_ = false;
}

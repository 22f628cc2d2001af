// Hint.cpp: building the hint dialog, offering the video beside the coins, and its choices.
#include "play/Hint.h"

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "play/HintRules.h"
#include "platform/PlatformBridge.h"

namespace {

// The video and coin columns are centred on the two panels, which cover 33 to 309 and 309 to 585.
// Coins alone use 309, the middle of the 618 wide dialog.
constexpr float kVideoX = 171, kCoinsWithVideoX = 447, kCoinsAloneX = 309;
constexpr float kLabelY = 342, kIconY = 240, kButtonY = 108;
const eng::Color3B kBlack(0, 0, 0), kWhite(255, 255, 255);

// A missing frame gives an empty sprite instead of null, so the layout code can use the result
// without checking it.
eng::Ptr<eng::Sprite> frameSprite(const char* name) {
    eng::Ptr<eng::Sprite> s = eng::Sprite::createWithSpriteFrameName(name);
    return s ? s : eng::Sprite::create();
}

}  // namespace

// Screen type 2 and any unknown type keep the full size.
float Hint::dialogScaleForScreen(int screenType) {
    switch (screenType) {
        case 0: return 0.83f;
        case 1: return 0.93f;
        case 3: return 0.98f;
        default: return 1.0f;
    }
}

// Events are added only after initOptions succeeds, since the listeners attach to the buttons and
// icons it creates. A failed build returns null.
eng::Ptr<Hint> Hint::createDialog() {
    eng::Ptr<Hint> h(new Hint());
    if (!h->initOptions()) return nullptr;
    h->addEvents();
    return h;
}

bool Hint::initOptions() {
    // This must come first: the close button, catcher and panel used below belong to the base
    // dialog. Any failed step that returns false makes createDialog give up the whole dialog.
    if (!initDialog(eng::Size(618, 600))) return false;
    setName("hint-dialog");
    dialogScale_ = dialogScaleForScreen(int(game_->getScreenType()));
    catcher_->setScale(dialogScale_);

    close_->setSpriteFrame(std::string("dialog-close-btn-18.png"));
    close_->setPosition(538, 530);

    title_ = MpbLabel::create("", 54, MpbLabel::TTF);
    if (!title_) return false;
    title_->setName("hint-title");
    title_->setColor(kBlack);
    title_->setPosition(309, 456);
    panel_->addChild(title_.get(), 2);

    leftPanel_ = eng::Scale9Sprite::create("dialog-corner.png");
    rightPanel_ = eng::Scale9Sprite::create("dialog-corner.png");
    if (!leftPanel_ || !rightPanel_) return false;
    for (auto* p : {leftPanel_.get(), rightPanel_.get()}) {
        p->setPreferredSize(eng::Size(276, 360));
        p->setAnchorPoint(eng::Vec2(0, 0));
        panel_->addChild(p, 1);
    }
    leftPanel_->setPosition(33, 42);
    leftPanel_->setColor(eng::Color3B(242, 242, 242));
    rightPanel_->setPosition(309, 42);
    // Both panels use the same corner art, mirrored here so that the rounded side faces outwards.
    rightPanel_->setFlippedX(true);
    rightPanel_->setColor(eng::Color3B(242, 242, 242));
    eng::Ptr<eng::Sprite> line = frameSprite("gradient-line.png");
    line->setPosition(309, 402);
    panel_->addChild(line.get(), 1);

    watchLabel_ = MpbLabel::create("Watch Ad", 40, MpbLabel::TTF);
    cost_ = MpbLabel::create("0 Coins", 40, MpbLabel::TTF);
    if (!watchLabel_ || !cost_) return false;
    watchLabel_->setColor(kBlack);
    watchLabel_->setName("watch-ad");
    cost_->setColor(kBlack);
    cost_->setName("hint-cost");
    panel_->addChild(watchLabel_.get(), 2);
    panel_->addChild(cost_.get(), 2);

    videoIcon_ = frameSprite("watch-video-big.png");
    videoIcon_->setName("video-icon");
    coinIcon_ = frameSprite("coin-big.png");
    coinIcon_->setName("coin-icon");
    panel_->addChild(videoIcon_.get(), 2);
    panel_->addChild(coinIcon_.get(), 2);

    videoButton_ = frameSprite("expose-btn.png");
    videoButton_->setName("video-button");
    coinsButton_ = frameSprite("expose-btn.png");
    coinsButton_->setName("coins-button");
    for (auto [button, text] : {std::pair{videoButton_.get(), "Watch Video Ad"}, std::pair{coinsButton_.get(), "Use Coins"}}) {
        if (eng::Ptr<MpbLabel> l = MpbLabel::create(text, 20, MpbLabel::TTF)) {
            l->setColor(kWhite);
            l->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
            button->addChild(l.get(), 1);
        }
        panel_->addChild(button, 2);
    }
    watchLabel_->setPosition(kVideoX, kLabelY);
    videoIcon_->setPosition(kVideoX, kIconY);
    videoButton_->setPosition(kVideoX, kButtonY);
    // Starts in the layout without video, which also gives the coin items their first position;
    // show chooses again each time.
    arrangeItems(false);
    return true;
}

// One listener serves the two buttons and two icons, because its callbacks ask the event for the
// node that was touched. Every node after the first gets a clone, as a listener can be registered
// only once.
void Hint::addEvents() {
    eng::Ptr<eng::EventListenerTouchOneByOne> l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onItemTouchBegan(e->getCurrentTarget(), t); };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onDialogTouchEvent(e->getCurrentTarget(), t); };
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->addEventListenerWithSceneGraphPriority(l.get(), videoButton_.get());
    for (eng::Node* n : {static_cast<eng::Node*>(coinsButton_.get()), static_cast<eng::Node*>(videoIcon_.get()),
                         static_cast<eng::Node*>(coinIcon_.get())})
        d->addEventListenerWithSceneGraphPriority(l->clone().get(), n);
    // While a choice is on its way, the screen under the closing dialog takes no touch.
    eng::Ptr<eng::EventListenerTouchOneByOne> guard = eng::EventListenerTouchOneByOne::create();
    guard->setSwallowTouches(true);
    // Claims every touch that reaches it during the short wait in hide, and lets them pass at
    // other times.
    guard->onTouchBegan = [this](eng::Touch*, eng::Event*) { return pending_; };
    d->addEventListenerWithSceneGraphPriority(guard.get(), this);
}

// A hidden node refuses the touch, so the video items can't be chosen while only coins are
// offered.
bool Hint::onItemTouchBegan(eng::Node* node, eng::Touch* t) {
    return node && isVisible() && node->isVisible() && touchInsideNode(node, t->getLocation());
}

// The finger must also lift inside the node, so sliding off cancels the choice. An icon acts as
// its button does.
void Hint::onDialogTouchEvent(eng::Node* node, eng::Touch* t) {
    if (!node || !touchInsideNode(node, t->getLocation())) return;
    if (node == videoButton_.get() || node == videoIcon_.get())
        hide(EVENT_VIDEO);
    else if (node == coinsButton_.get() || node == coinIcon_.get())
        hide(EVENT_COINS);
}

// An unknown type leaves the dialog closed. The title and price are set on each call, because one
// dialog serves all hint types and the price is a game parameter.
void Hint::show(Type type, bool videoAllowed) {
    const HintRules::Kind* k = HintRules::kind(int(type));
    if (!k) return;
    type_ = type;
    title_->setString(k->title);
    cost_->setString(std::to_string(FirebaseManager::getInstance()->getGameParamInt(k->costKey)) + " Coins");
    // The video is offered only if the caller allows it and one is available at this moment.
    arrangeItems(videoAllowed && game_->getVideoAvailability());
    ModalDialog::show(true);
}

// Shows or hides the video column and moves the coin column to x 447 beside it or to 309 when
// alone. The right panel is darker only when there are two choices to tell apart.
void Hint::arrangeItems(bool withVideo) {
    videoShown_ = withVideo;
    for (eng::Node* n : {static_cast<eng::Node*>(watchLabel_.get()), static_cast<eng::Node*>(videoIcon_.get()),
                         static_cast<eng::Node*>(videoButton_.get())})
        n->setVisible(withVideo);
    const float x = withVideo ? kCoinsWithVideoX : kCoinsAloneX;
    cost_->setPosition(x, kLabelY);
    coinIcon_->setPosition(x, kIconY);
    coinsButton_->setPosition(x, kButtonY);
    rightPanel_->setColor(withVideo ? eng::Color3B(230, 230, 230) : eng::Color3B(242, 242, 242));
}

void Hint::hide(EventType event) {
    if (!isVisible()) return;
    ModalDialog::hide();
    // The type is copied for the delayed callback, so a later change of type_ can't alter the
    // choice already made.
    const Type type = type_;
    pending_ = true;
    // The choice is reported 0.2 s later, after the dialog has begun to close. pending_ is cleared
    // first, so the guard no longer holds touches when the choice takes effect.
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, event, type] {
                                         pending_ = false;
                                         buttonEvent(event, type);
                                     })}));
}

// Coins go to the registered callback, if there is one, and a video request goes to the platform
// with the purpose listed for this hint type. Any other event just closes the dialog. No coins are
// taken here.
void Hint::buttonEvent(EventType event, Type type) {
    const HintRules::Kind* k = HintRules::kind(int(type));
    if (!k) return;
    if (event == EVENT_COINS) {
        if (coinsCallback_) coinsCallback_(type);
    } else if (event == EVENT_VIDEO) {
        PCWatchVideoAd(WATCH_VIDEO_FOR(k->videoPurpose));
    }
}

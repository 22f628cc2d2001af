// SyncOption.cpp: the save conflict dialog's form, animations, choices and recovery.
#include "sync/SyncOption.h"

#include "app/GameEvents.h"
#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "menus/MenuArt.h"
#include "platform/PlatformBridge.h"
#include "sync/SyncHelper.h"

namespace {
const eng::Color3B kText{43, 43, 43};
// Tints of the two panels, purple for Existing and blue for New; each also colours the text on its
// panel's white button.
const eng::Color3B kPurple{172, 58, 242};
const eng::Color3B kBlue{37, 143, 217};
constexpr int kSpinTag = 71;
constexpr const char* kConfirmTitle = "Please Confirm";
constexpr const char* kConfirmText = "Are you sure? Once confirmed, you will not be able to change your mind!";
}  // namespace

// Builds the form first and hooks up touches second, because addEvents() needs the nodes that
// initOptions() creates. Returns null when the form could not be built. The dialog comes back
// unseen, and show() brings it up.
eng::Ptr<SyncOption> SyncOption::createDialog() {
    eng::Ptr<SyncOption> d(new SyncOption());
    if (!d->initOptions()) return nullptr;
    d->addEvents();
    return d;
}

// Full-size scale of the body per screen type: 0 gives 0.9, 1 gives 0.95, any other value 1.0.
// show() multiplies its bounce steps by it.
float SyncOption::scaleFor(int screenType) {
    if (screenType == 0) return 0.9f;
    if (screenType == 1) return 0.95f;
    return 1.0f;
}

// Lays out the form in its hidden state: the backdrop starts with zero alpha and the body with
// zero scale, and show() animates both from there. Fails when the layer or the body's picture
// can't be made; a missing title or message label is tolerated.
bool SyncOption::initOptions() {
    if (!eng::Layer::init()) return false;
    setName("sync-option");
    game_ = MpbGame::getInstance();
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    visibleHeight_ = vs.height;
    backdrop_ = eng::LayerColor::create(eng::Color4B{0, 0, 0, 0});
    backdrop_->setName("sync-backdrop");
    addChild(backdrop_, 0);
    body_ = eng::Scale9Sprite::create("dialog.png");
    if (!body_) return false;
    body_->setName("sync-body");
    body_->setContentSize(eng::Size(kWidth, kHeight));
    body_->setPosition(eng::Vec2(vs.width / 2, vs.height / 2));
    body_->setScale(0);
    addChild(body_, 1);
    // A node without a picture, 60 units smaller than the body each way. It has its own touch
    // listener, so a tap on the form beside the buttons is swallowed here and does nothing.
    inner_ = eng::Sprite::create();
    inner_->setName("sync-inner");
    inner_->setContentSize(eng::Size(kWidth - 60, kHeight - 60));
    inner_->setPosition(eng::Vec2(vs.width / 2, vs.height / 2));
    backdrop_->addChild(inner_);
    if (auto title = menu_art::label("Save Conflict", 54, kText)) {
        title->setName("title");
        title->setPosition(eng::Vec2(0.5f * kWidth, 0.86f * kHeight));
        body_->addChild(title);
    }
    // Kept as a member, unlike the title, because uploadFinished() replaces its text after a
    // failed upload.
    message_ = menu_art::label(kMessage, 28, kText);
    if (message_) {
        message_->setName("message");
        message_->setAlignment(eng::TextHAlignment::CENTER);
        message_->setPosition(eng::Vec2(0.5f * kWidth, 0.16f * kHeight));
        body_->addChild(message_);
    }
    buildPanels();
    return true;
}

// Makes both panels from the current figures. It runs at creation and again after a failed upload,
// so the old frames go first, and the old buttons with them as their children. The new buttons
// have no touch listeners; the caller must add them.
void SyncOption::buildPanels() {
    if (frameExisting_) frameExisting_->removeFromParent();
    if (frameNew_) frameNew_->removeFromParent();
    const std::map<std::string, int> figures = SyncHelper::getInstance()->getConflictMapData();
    auto figure = [&](const char* k) {
        // A figure missing from the map is shown as 0.
        auto it = figures.find(k);
        return std::to_string(it == figures.end() ? 0 : it->second);
    };
    // Builds one panel and hands its button back through the last parameter. Positions inside are
    // fractions of the panel's size, so the 375 and 360 high panels share one layout.
    auto panel = [&](const char* name, float height, const eng::Color3B& tint, float x, const char* heading,
                     const std::string& coins, const std::string& unlocks, eng::Ptr<eng::Node>& button) {
        eng::Ptr<eng::Scale9Sprite> f = eng::Scale9Sprite::create("category-frame-3.png");
        // The fallback is the body's own picture, which initOptions() has already loaded by this
        // point.
        if (!f) f = eng::Scale9Sprite::create("dialog.png");
        f->setName(name);
        f->setContentSize(eng::Size(234, height));
        f->setColor(tint);
        // Lets the half opacity set in startWorking() dim the icons and texts along with the
        // frame.
        f->setCascadeOpacityEnabled(true);
        f->setPosition(eng::Vec2(x * kWidth, 0.53f * kHeight));
        body_->addChild(f);
        const eng::Size s = f->getContentSize();
        auto at = [&](eng::Node* n, float nx, float ny) { n->setPosition(eng::Vec2(nx * s.width, ny * s.height)); };
        auto text = [&](const std::string& t, float size, float nx, float ny, bool left, const char* nodeName) {
            if (auto l = menu_art::label(t, size, eng::Color3B::white())) {
                l->setName(nodeName);
                // Anchored at the left edge, so numbers and their captions start at the same x
                // however many digits there are.
                if (left) l->setAnchorPoint(eng::Vec2(0, 0.5f));
                at(l.get(), nx, ny);
                f->addChild(l);
            }
        };
        text(heading, 39, 0.5f, 0.88f, false, "heading");
        auto coin = menu_art::sprite("conflict-coin.png");
        coin->setName("coin-icon");
        at(coin.get(), 0.25f, 0.68f);
        f->addChild(coin);
        auto unlock = menu_art::sprite("conflict-unlock.png");
        unlock->setName("unlock-icon");
        at(unlock.get(), 0.25f, 0.41f);
        f->addChild(unlock);
        text(coins, 41, 0.46f, 0.71f, true, "coins");
        text("Coins", 25, 0.46f, 0.62f, true, "coins-label");
        text(unlocks, 41, 0.46f, 0.43f, true, "unlocks");
        text("Unlocks", 25, 0.46f, 0.34f, true, "unlocks-label");
        auto b = menu_art::sprite("conflict-btn.png");
        b->setName(std::string("button-") + heading);
        b->setColor(eng::Color3B::white());
        at(b.get(), 0.5f, 0.17f);
        if (auto l = menu_art::label(heading, 32, tint)) {
            l->setName("button-text");
            l->setPosition(eng::Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
            b->addChild(l);
        }
        f->addChild(b);
        button = b;
        return f;
    };
    frameExisting_ = panel("frame-existing", 375, kPurple, 0.29f, "Existing", figure("existing-coins"),
                           figure("existing-unlocks"), buttonExisting_);
    frameNew_ = panel("frame-new", 360, kBlue, 0.71f, "New", figure("new-coins"), figure("new-unlocks"), buttonNew_);
}

// Gives the inner area, the backdrop and both buttons a listener each. All swallow touches, which
// keeps the dialog modal, but onDialogTouchEvent() acts on the buttons alone, so tapping outside
// doesn't close it.
void SyncOption::addEvents() {
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        eng::Node* target = e->getCurrentTarget();
        // Before show() and from hide() on, touches are not claimed.
        return visible_ && target && touchInsideNode(target, t->getLocation());
    };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onDialogTouchEvent(t, e); };
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->addEventListenerWithSceneGraphPriority(listener, inner_.get());
    d->addEventListenerWithSceneGraphPriority(listener->clone(), backdrop_.get());
    d->addEventListenerWithSceneGraphPriority(listener->clone(), buttonExisting_.get());
    d->addEventListenerWithSceneGraphPriority(listener->clone(), buttonNew_.get());
}

// Listens for the confirm dialog's answer while the layer is on stage. This listener is registered
// by fixed priority, not tied to a node, so onExit() has to remove it by hand.
void SyncOption::onEnter() {
    eng::Layer::onEnter();
    auto l = eng::EventListenerCustom::create(CONFIRM_DIALOG_NOTIFICATION,
                                              [this](eng::EventCustom* e) { confirmActionCallback(e); });
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    confirmListener_ = l.get();
}

void SyncOption::onExit() {
    if (confirmListener_) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(confirmListener_);
        confirmListener_ = nullptr;
    }
    // The observer set in startWorking() captures this dialog, so it must not outlive it.
    SyncHelper::getInstance()->uploadObserver = nullptr;
    eng::Layer::onExit();
}

void SyncOption::show() {
    // Overshoots, dips and settles: with a scale of 0.9 the body goes to 0.945, 0.855, then 0.9.
    // The three steps take 0.22 seconds, the same as the backdrop's fade.
    const float s = scaleFor(static_cast<int>(game_->getScreenType()));
    body_->stopAllActions();
    body_->runAction(eng::Sequence::create({eng::ScaleTo::create(0.06f, 1.05f * s), eng::ScaleTo::create(0.08f, 0.95f * s),
                                            eng::ScaleTo::create(0.08f, s)}));
    backdrop_->stopAllActions();
    backdrop_->runAction(eng::FadeTo::create(0.22f, ModalDialog::kDimOpacity));
    visible_ = true;
    game_->playSound(ModalDialog::kOpenSound);
}

void SyncOption::hide() {
    backdrop_->stopAllActions();
    backdrop_->runAction(eng::FadeTo::create(0.1f, 0));
    body_->stopAllActions();
    body_->runAction(eng::ScaleTo::create(0.1f, 0));
    // Removal waits 0.15 seconds so that the 0.1 second shrink and fade can finish.
    scheduleOnce([this](float) { removeFromParent(); }, 0.15f, "sync option remove");
    visible_ = false;
    game_->playSound(ModalDialog::kCloseSound);
}

// A tap counts when it also ends inside the button and no choice is being carried out. It only
// notes the choice and asks for confirmation; the work starts in confirmActionCallback().
void SyncOption::onDialogTouchEvent(eng::Touch* touch, eng::Event* event) {
    eng::Node* target = event->getCurrentTarget();
    if (!target || !touchInsideNode(target, touch->getLocation()) || working_) return;
    if (target == buttonExisting_.get()) choice_ = EXISTING;
    else if (target == buttonNew_.get()) choice_ = NEW;
    else return;
    PCShowConfirmDialog(kConfirmTitle, kConfirmText);
}

// The answer arrives as text in the event. "no" forgets the choice, "yes" starts it if a button
// was tapped before, and anything else, including an event without data, changes nothing.
void SyncOption::confirmActionCallback(eng::EventCustom* event) {
    const char* text = event && event->getUserData() ? static_cast<const char*>(event->getUserData()) : "";
    const std::string answer = text;
    if (answer == "no") {
        choice_ = NONE;
        return;
    }
    if (answer != "yes" || choice_ == NONE || working_) return;
    startWorking(choice_);
}

// Carries out the confirmed choice: hides the other panel, removes both buttons so nothing more
// can be tapped, and moves the kept panel to the middle with a spinner where its button was. The
// work itself begins two seconds later.
void SyncOption::startWorking(Choice choice) {
    working_ = true;
    eng::Scale9Sprite* kept = choice == NEW ? frameNew_.get() : frameExisting_.get();
    eng::Scale9Sprite* other = choice == NEW ? frameExisting_.get() : frameNew_.get();
    other->setVisible(false);
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->removeEventListenersForTarget(buttonExisting_.get());
    d->removeEventListenersForTarget(buttonNew_.get());
    buttonExisting_->removeFromParent();
    buttonNew_->removeFromParent();
    auto spinner = menu_art::sprite("download-progress-round.png");
    spinner->setName("spinner");
    spinner->setColor(eng::Color3B{171, 58, 243});
    spinner->setPosition(eng::Vec2(0.5f * kept->getContentSize().width, 0.17f * kept->getContentSize().height));
    eng::Action* spin = eng::RepeatForever::create(eng::RotateBy::create(1.3f, 360));
    spin->setTag(kSpinTag);
    spinner->runAction(spin);
    kept->addChild(spinner);
    kept->setPosition(eng::Vec2(0.5f * kWidth, 0.53f * kHeight));
    if (choice == EXISTING) {
        kept->setOpacity(128);
        scheduleOnce([](float) { SyncHelper::getInstance()->restoreChosen(); }, 2.0f, "restore gamestate");
    } else {
        scheduleOnce([this](float) {
            // Set before the upload is requested, so its outcome finds a listener. When nothing
            // was sent no outcome would follow, so the failure is reported directly.
            SyncHelper::getInstance()->uploadObserver = [this](bool ok) { uploadFinished(ok); };
            if (!SyncHelper::getInstance()->syncGameState(true)) uploadFinished(false);
        }, 2.0f, "sync gamestate");
    }
}

void SyncOption::uploadFinished(bool ok) {
    SyncHelper::getInstance()->uploadObserver = nullptr;
    if (ok) return;  // the lobby reload that follows removes the dialog
    // Otherwise the scheduled sign-in could run while the player is choosing again.
    SyncHelper::getInstance()->cancelUploadRetry();
    // The choice comes back with a word on why, rather than a spinner for ever.
    working_ = false;
    choice_ = NONE;
    // Fresh panels bring back the hidden frame, the buttons and the original positions, and drop
    // the spinner with the old frame.
    buildPanels();
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        eng::Node* target = e->getCurrentTarget();
        return visible_ && target && touchInsideNode(target, t->getLocation());
    };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onDialogTouchEvent(t, e); };
    // Just the two new buttons need listeners; those on the inner area and the backdrop are still
    // in place from addEvents().
    d->addEventListenerWithSceneGraphPriority(listener, buttonExisting_.get());
    d->addEventListenerWithSceneGraphPriority(listener->clone(), buttonNew_.get());
    if (message_) message_->setString(kFailedMessage);
}

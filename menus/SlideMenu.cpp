// SlideMenu.cpp: the menu button, the sliding panel with its rows, the staged opening and
// closing, the pressed look and the back key.
#include "menus/SlideMenu.h"

#include <algorithm>

#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/services/SettingsStore.h"
#include "menus/MenuCalls.h"
#include "platform/PlatformBridge.h"

namespace {
// Builds a menu button and a panel of rows that slides in over a dimmed scene, and turns touches
// into menu actions. The nodes are laid out once in init, and onEnter gives each touchable one a
// listener. A touch passes through onTouchBegan and onTouchSlideMenuItems to act, which opens or
// closes the menu, handles a row itself or sends its code on after a delay. The flags open_ and
// animating_ guard the slides: neither opening nor closing starts while the other runs, which
// matters because many moves are relative to where the last one ended.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
const eng::Color3B kBarBlue{126, 202, 255};
const eng::Color3B kPressed{241, 78, 81};
constexpr float kIconX = 40, kLabelX = 70;
// Header bars: where they rest, and how far right they wait while the menu is closed.
constexpr float kHeaderBarX = 50;
// Must match the net move in showSlideMenu, 360 left and 32 back: the bars wait at 50 + 328 = 378,
// pass 18 and rest at 50.
constexpr float kHeaderBarTravel = 360 - 32;
// The staggered slide of the label and the rows.
constexpr float kRowDelay = 0.3f, kRowStagger = 0.025f, kRowSlide = 0.15f, kRowOffset = 60;

eng::FiniteTimeAction* after(float delay, eng::FiniteTimeAction* a) {
    return eng::Sequence::create({eng::DelayTime::create(delay), a});
}
}  // namespace

// The tall flag overrides the screen type for the header but not for the rows: tall, type 0 and a
// height of 1400 give a header of 154 and rows of 50.
SlideMenuMetrics slideMenuMetrics(int screenType, bool tall, float visibleHeight) {
    SlideMenuMetrics m;
    m.headerHeight = tall ? 0.11f * visibleHeight : (screenType == 0 ? 80.f : 100.f);
    m.headerFraction = tall ? 0.62f : 0.5f;
    m.rowHeight = screenType == 0 ? 50.f : screenType == 1 ? 60.f : 70.f;
    return m;
}

// A menu whose init fails is released by the local pointer, and the caller gets null.
eng::Ptr<SlideMenu> SlideMenu::create() {
    eng::Ptr<SlideMenu> m(new SlideMenu());
    return m->init() ? m : nullptr;
}

bool SlideMenu::init() {
    if (!Layer::init()) return false;
    setName("SlideMenu");
    MpbGame* game = MpbGame::getInstance();
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    visibleHeight_ = vs.height;
    metrics_ = slideMenuMetrics(game->getScreenType(), game->isTallScreen, vs.height);
    const float h = metrics_.headerHeight, a = metrics_.headerFraction, H = vs.height;

    // The three-bar button at the right of the coin bar.
    button_ = eng::Node::create();
    button_->setName("menu-button");
    button_->setContentSize(eng::Size(100, h));
    button_->setPosition(eng::Vec2(540, H - h));
    button_->setTag(kButtonTag);
    // One above the dimming layer, so the button is drawn over the header that slides in beneath
    // it.
    addChild(button_, 152);
    for (int k = 0; k < 3; ++k) {
        auto bar = eng::Sprite::createWithSpriteFrameName("close-menu-tile-" + std::to_string(k) + ".png");
        // An empty sprite keeps the bar count at three, which showSlideMenu and hideSlideMenu rely
        // on when they index the bars.
        if (!bar) bar = eng::Sprite::create();
        bar->setName("menu-bar-" + std::to_string(k));
        bar->setAnchorPoint(eng::Vec2(0, 0.5f));
        bar->setColor(kBarBlue);
        // The fraction is measured down from the top of the screen. With H 960, h 100 and a 0.5
        // the bars sit at 897, 910 and 923; the header's own bars use h * (1 - a) because they
        // count up from the header's bottom edge, and land on the same heights.
        bar->setPosition(eng::Vec2(vs.width - 90, H - h * a - 13 + 13 * k));
        addChild(bar, 152);
        buttonBars_.push_back(bar);
    }

    // The dimming never passes its opacity on: the panel inside it stays opaque.
    dim_ = eng::LayerColor::create(eng::Color4B{0, 0, 0, 0}, 640, H);
    dim_->setName("menu-dim");
    dim_->setTag(kDimTag);
    dim_->setCascadeOpacityEnabled(false);
    addChild(dim_, 151);
    panel_ = eng::LayerColor::create(eng::Color4B{14, 40, 59, 255}, kPanelWidth, H);
    panel_->setName("menu-panel");
    // Just past the right edge of the 640 wide dimming layer, which is the closed position that
    // hideSlideMenu returns to.
    panel_->setPosition(eng::Vec2(640, 0));
    dim_->addChild(panel_);

    shadow_ = eng::Sprite::createWithSpriteFrameName("menu-shadow-tile.png");
    if (!shadow_) shadow_ = eng::Sprite::create();
    shadow_->setName("menu-shadow");
    shadow_->setAnchorPoint(eng::Vec2(1, 0));
    // Anchored at its right edge, so it reaches out to the left of the panel and overlaps it by
    // 4.4.
    shadow_->setPosition(eng::Vec2(4.4f, 0));
    {
        // One tile stretched down the panel's height: the tile only changes across.
        const eng::Size t = shadow_->getContentSize();
        // The empty fallback sprite has no size, and dividing by it must be avoided.
        if (t.width > 0 && t.height > 0) {
            shadow_->setScaleX(100 / t.width);
            shadow_->setScaleY(H / t.height);
        }
    }
    // Hidden while closed: with the panel at 640 the shadow would still cover about 544 to 644,
    // inside the screen.
    shadow_->setVisible(false);
    shadow_->setOpacity(0);
    panel_->addChild(shadow_, -1);

    header_ = eng::LayerColor::create(eng::Color4B{37, 143, 217, 255}, kPanelWidth, h);
    header_->setName("menu-header");
    header_->setTag(kHeaderTag);
    header_->setPosition(eng::Vec2(0, H - h));
    panel_->addChild(header_, 1);
    for (int k = 0; k < 3; ++k) {
        auto bar = eng::Sprite::createWithSpriteFrameName("close-menu-tile-" + std::to_string(k) + ".png");
        if (!bar) bar = eng::Sprite::create();
        bar->setAnchorPoint(eng::Vec2(0, 0.5f));
        bar->setColor(kBarBlue);
        bar->setPosition(eng::Vec2(kHeaderBarX + kHeaderBarTravel, h * (1 - a) - 13 + 13 * k));
        header_->addChild(bar);
        headerBars_.push_back(bar);
    }
    closeLabel_ = MpbLabel::create("Close Menu", 30, MpbLabel::TTF);
    if (closeLabel_) {
        closeLabel_->setName("menu-close-label");
        closeLabel_->setColor(kBarBlue);
        closeLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        closeLabel_->setPosition(eng::Vec2(125, h * (1 - a)));
        header_->addChild(closeLabel_);
    }

    // The sound row names what a tap will do, not the current state. The order of the addRow calls
    // is the order on screen, from the top down.
    const bool soundOn = game->isSoundEnabled();
    addRow(HOME, "Home", "ico-home.png");
    addRow(ACHIEVEMENTS, "Achievements", "ico-achievements.png");
    addRow(kRowLogin, "Login to Facebook", "ico-loginfb.png");
    addRow(SUPPORT, "Support", "ico-support.png");
    addRow(MORE_APPS, "More Apps", "ico-moreapps.png");
    addRow(kRowSound, soundOn ? "Disable Sound" : "Enable Sound",
           soundOn ? "ico-sound-disable.png" : "ico-sound-enable.png");
    addRow(RATE, "Rate The App", "ico-rate.png");
    // This row exists only if the consent dialog was recorded as shown when the menu was built; a
    // later change needs a new menu.
    if (eng::SettingsStore::getInstance()->getBoolForKey("consent_dialog_shown", false))
        addRow(DATA_SETTINGS, "Data Settings", "ico-mydata.png");
    addRow(kRowShare, "Share", "ico-share.png");
    // The credits page belongs to another folder; without it the row would lead nowhere.
    if (MenuHooks::get().showCredits) addRow(kRowCredits, "Credits", "ico-credits.png");
    return true;
}

// Places the row by the number of rows already stored, so the push at the end must come after the
// position is worked out. With a height of 960, a header of 80 and rows of 50 the first two rows
// start at 830 and 780.
void SlideMenu::addRow(int code, const char* title, const char* icon) {
    const float r = metrics_.rowHeight;
    const int k = static_cast<int>(rows_.size());
    Row row;
    row.code = code;
    row.node = eng::Node::create();
    row.node->setName("menu-row-" + std::to_string(code));
    row.node->setContentSize(eng::Size(kPanelWidth, r));
    row.node->setPosition(eng::Vec2(0, visibleHeight_ - metrics_.headerHeight - (k + 1) * r));
    row.node->setTag(code);
    row.icon = eng::Sprite::createWithSpriteFrameName(icon);
    if (!row.icon) row.icon = eng::Sprite::create();
    row.icon->setName("menu-icon");
    row.icon->setTag(code + 1);
    row.icon->setColor(eng::Color3B::white());
    row.icon->setPosition(eng::Vec2(kIconX, r / 2));
    row.node->addChild(row.icon);
    row.label = MpbLabel::create(title, 24, MpbLabel::TTF);
    if (row.label) {
        row.label->setName("menu-label");
        row.label->setTag(code);
        row.label->setColor(eng::Color3B::white());
        row.label->setAnchorPoint(eng::Vec2(0, 0.5f));
        row.label->setPosition(eng::Vec2(kLabelX, r / 2));
        row.node->addChild(row.label);
    }
    // The resting place of the label, kept so that the pressed look can be set from it and undone
    // exactly.
    row.labelX = kLabelX;
    panel_->addChild(row.node, 1);
    rows_.push_back(std::move(row));
}

std::vector<int> SlideMenu::rowCodes() const {
    std::vector<int> out;
    for (const Row& r : rows_) out.push_back(r.code);
    return out;
}

// Null for a code without a row, which can happen for the rows that are added conditionally.
eng::Node* SlideMenu::getRow(int code) const {
    for (const Row& r : rows_)
        if (r.code == code) return r.node.get();
    return nullptr;
}

// Compares nodes and not tags. The result points into rows_, and adding a row could invalidate it,
// so it should not be kept.
SlideMenu::Row* SlideMenu::rowFor(eng::Node* node) {
    for (Row& r : rows_)
        if (r.node.get() == node) return &r;
    return nullptr;
}

void SlideMenu::onEnter() {
    Layer::onEnter();
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) { onKeyReleased(int(code)); };
    d->addEventListenerWithSceneGraphPriority(keys, this);

    auto touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchSlideMenuItems(t, e); };
    // A cancelled touch only restores the look; no action follows.
    touch->onTouchCancelled = [this](eng::Touch*, eng::Event* e) { setPressed(e->getCurrentTarget(), false); };
    std::vector<eng::Node*> targets = {dim_.get(), header_.get(), button_.get()};
    for (const Row& r : rows_) targets.push_back(r.node.get());
    // Each node needs a listener of its own, hence the clones. They share the same callbacks,
    // which tell the nodes apart by the event's current target.
    for (eng::Node* n : targets) d->addEventListenerWithSceneGraphPriority(touch->clone(), n);
}

void SlideMenu::onKeyReleased(int keyCode) {
    // During the closing slide open_ is still set, so a second press gets this far, but
    // hideSlideMenu then ignores it.
    if (keyCode == int(eng::EventKeyboard::KeyCode::KEY_BACK) && enabled_ && open_) hideSlideMenu(true);
}

bool SlideMenu::onTouchBegan(eng::Touch* t, eng::Event* e) {
    eng::Node* n = e->getCurrentTarget();
    // Returning false refuses the touch, so it stays available to what lies beneath.
    if (!enabled_ || !Node::isVisible() || !n || !n->isVisible() || !touchInsideNode(n, t->getLocation()))
        return false;
    // A closed menu lets touches through its transparent dimming.
    if (n == dim_.get() && !open_) return false;
    // The open panel's header lies under the button: the header closes, the button waits.
    if (n == button_.get() && open_) return false;
    // Remembered for act, which closes from the dimming only if the touch also began there.
    touchedTag_ = n->getTag();
    setPressed(n, true);
    return true;
}

// Sets absolute colours, scale and position, so repeated calls cannot add up: the label moves from
// 70 to 62 and back. The header and the dimming have no pressed look and fall through.
void SlideMenu::setPressed(eng::Node* n, bool pressed) {
    if (!n) return;
    if (n == button_.get()) {
        for (auto& bar : buttonBars_) bar->setColor(pressed ? eng::Color3B::white() : kBarBlue);
        return;
    }
    Row* row = rowFor(n);
    if (!row) return;
    const eng::Color3B c = pressed ? kPressed : eng::Color3B::white();
    row->icon->setColor(c);
    row->icon->setScale(pressed ? 1.05f : 1.0f);
    if (row->label) {
        row->label->setColor(c);
        row->label->setPositionX(row->labelX - (pressed ? 8 : 0));
    }
}

void SlideMenu::onTouchSlideMenuItems(eng::Touch* t, eng::Event* e) {
    eng::Node* n = e->getCurrentTarget();
    // Restored before the inside test, so a finger that slid off the row does not leave it
    // highlighted.
    setPressed(n, false);
    if (!n || !touchInsideNode(n, t->getLocation())) return;
    // Must be stored before act, which reads it for the dimming.
    lastTouchX_ = t->getLocation().x;
    act(n);
}

void SlideMenu::act(eng::Node* n) {
    MpbGame* game = MpbGame::getInstance();
    if (n == button_.get()) {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        PuzzleHelper* ph = PuzzleHelper::getInstance();
        // The grid's first-play tutorial keeps the player on the board.
        if (running && running->getTag() == 4 && !ph->isTutorialHintShown() && ph->getCurrTutorialHint() <= 1) return;
        showSlideMenu();
        return;
    }
    if (n == header_.get()) {
        hideSlideMenu(true);
        return;
    }
    if (n == dim_.get()) {
        // Only the dimmed strip left of the panel closes; taps over the panel do nothing.
        if (touchedTag_ == kDimTag && lastTouchX_ <= kCloseEdge) hideSlideMenu(true);
        return;
    }
    Row* row = rowFor(n);
    // Rows answer only while the menu counts as open.
    if (!row || !open_) return;
    switch (row->code) {
        case kRowSound: toggleSound(); return;
        case kRowShare:
            game->playSound(kClick);
            // The click has just played, so the closing sound is left out. The login row does the
            // same.
            hideSlideMenu(false);
            PCShare("MENU_SHARE");
            return;
        case kRowLogin:
            game->playSound(kClick);
            hideSlideMenu(false);
            // One row serves both directions. Its label is brought up to date by
            // updateFBLoginStatus at the next opening.
            if (PCIsFBConnected())
                PCFBLogout();
            else
                PCFBConnect();
            return;
        default:
            hideSlideMenu(false);
            sendAfterDelay(row->code);
            return;
    }
}

// Waits 0.2 seconds, the length of the closing slide, before the action takes over. The credits
// code goes to its hook and must be caught before the cast, so it does not reach the callback.
// With no callback set the code is dropped.
void SlideMenu::sendAfterDelay(int code) {
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, code] {
                                         if (code == kRowCredits) {
                                             if (MenuHooks::get().showCredits) MenuHooks::get().showCredits();
                                             return;
                                         }
                                         if (callback_) callback_(static_cast<EventType>(code));
                                     })}));
}

// The two flags are independent: a disabled menu can stay visible, but takes no new touches and no
// back key. An open panel is not closed by this.
void SlideMenu::setEnabled(bool enabled, bool visible) {
    enabled_ = enabled;
    setVisible(visible);
}

void SlideMenu::updateFBLoginStatus() {
    for (Row& r : rows_)
        if (r.code == kRowLogin && r.label)
            r.label->setString(PCIsFBConnected() ? "Log Out of Facebook" : "Login to Facebook");
}

// Starts all the parts at once, each with its own delay, and holds animating_ until the longest
// has ended. A call while the menu is open or moving does nothing.
void SlideMenu::showSlideMenu() {
    if (open_ || animating_) return;
    animating_ = true;
    MpbGame::getInstance()->playSound("sounds/CrossWord_SideBar_Open.mp3");
    for (int k = 0; k < 3; ++k) {
        buttonBars_[k]->stopAllActions();
        // The bars start 90 from the right edge, so this takes them just off the screen. The last
        // one ends at 0.1 + 0.1 = 0.2 seconds, when the panel sets off.
        buttonBars_[k]->runAction(after(0.05f * k, eng::MoveBy::create(0.1f, eng::Vec2(90, 0))));
    }
    dim_->stopAllActions();
    dim_->runAction(eng::FadeTo::create(0.2f, 160));
    panel_->stopAllActions();
    panel_->setPositionX(640);
    // Overshoots and settles: 640 goes to 240, 284, 298, 290 and comes to rest at 282, after 0.475
    // seconds in all.
    panel_->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f),
                                             eng::MoveBy::create(0.175f, eng::Vec2(-400, 0)),
                                             eng::MoveBy::create(0.025f, eng::Vec2(44, 0)),
                                             eng::MoveBy::create(0.025f, eng::Vec2(14, 0)),
                                             eng::MoveBy::create(0.025f, eng::Vec2(-8, 0)),
                                             eng::MoveBy::create(0.025f, eng::Vec2(-8, 0))}));
    shadow_->stopAllActions();
    shadow_->setOpacity(0);
    // Waits for 0.2 + 0.175 seconds, the end of the panel's first long move. Show has to come
    // before the fade because the shadow is hidden while closed.
    shadow_->runAction(after(0.375f, eng::Sequence::create({eng::Show::create(), eng::FadeTo::create(0.1f, 255)})));
    const float h = metrics_.headerHeight, a = metrics_.headerFraction;
    for (int k = 0; k < 3; ++k) {
        eng::Sprite* bar = headerBars_[k].get();
        bar->stopAllActions();
        // Put back to the waiting place each time, since closing leaves these bars where the
        // opening put them.
        bar->setPosition(eng::Vec2(kHeaderBarX + kHeaderBarTravel, h * (1 - a) - 13 + 13 * k));
        bar->runAction(after(0.3f + 0.025f * k, eng::Sequence::create({eng::MoveBy::create(0.175f, eng::Vec2(-360, 0)),
                                                                      eng::MoveBy::create(0.025f, eng::Vec2(32, 0))})));
    }
    // The label and the rows wait to the right and slide in one after another.
    std::vector<std::pair<eng::Node*, float>> stagger;
    if (closeLabel_) stagger.push_back({closeLabel_.get(), 125});
    for (Row& r : rows_) stagger.push_back({r.node.get(), 0});
    // The panel's own running time, used as the least wait.
    float last = 0.475f;
    for (size_t i = 0; i < stagger.size(); ++i) {
        eng::Node* node = stagger[i].first;
        node->stopAllActions();
        // Set outright before the relative move, so a node ends at its resting place wherever it
        // was before.
        node->setPositionX(stagger[i].second + kRowOffset);
        const float delay = kRowDelay + kRowStagger * static_cast<float>(i);
        node->runAction(after(delay, eng::MoveBy::create(kRowSlide, eng::Vec2(-kRowOffset, 0))));
        // With the close label and eight rows the last entry has index 8 and ends at 0.3 + 0.2 +
        // 0.15 = 0.65 seconds, later than the panel.
        last = std::max(last, delay + kRowSlide);
    }
    runAction(after(last, eng::CallFunc::create([this] { animating_ = false; })));

    updateFBLoginStatus();
    PCTrackEvent("Menu Open", "");
    // Set at once and not at the end of the slide, so the menu counts as open while it is still
    // moving in; closing it has to wait for animating_ to clear.
    open_ = true;
}

// Rows and header ride out with the panel and are not reset here; the next opening does that.
// Callers pass false when the close should be silent.
void SlideMenu::hideSlideMenu(bool withSound) {
    if (!open_ || animating_) return;
    animating_ = true;
    if (withSound) MpbGame::getInstance()->playSound("sounds/CrossWord_SideBar_Close.mp3");
    panel_->stopAllActions();
    panel_->runAction(eng::MoveTo::create(0.2f, eng::Vec2(640, 0)));
    dim_->stopAllActions();
    dim_->runAction(eng::FadeTo::create(0.2f, 0));
    // The last bar starts at 0.1333 and moves for 0.0667 seconds, so it arrives together with the
    // panel at 0.2.
    const float delays[3] = {0, 1.0f / 15, 0.1333f};
    for (int k = 0; k < 3; ++k) {
        buttonBars_[k]->stopAllActions();
        // Undoes the 90 of the opening. It lands right only because animating_ keeps a close from
        // starting before those moves are complete.
        buttonBars_[k]->runAction(after(delays[k], eng::MoveBy::create(1.0f / 15, eng::Vec2(-90, 0))));
    }
    // The open flag stays set until the panel is out, so the back key that closes the menu
    // does not also reach the scene.
    runAction(after(0.2f, eng::CallFunc::create([this] {
        shadow_->setVisible(false);
        animating_ = false;
        open_ = false;
    })));
}

// Leaves the menu open, unlike the other rows, and changes label and icon to the opposite action.
void SlideMenu::toggleSound() {
    MpbGame* game = MpbGame::getInstance();
    Row* row = nullptr;
    for (Row& r : rows_)
        if (r.code == kRowSound) row = &r;
    if (game->isSoundEnabled()) {
        game->setSoundEnabled(false);
        if (row && row->label) row->label->setString("Enable Sound");
        if (row) row->icon->setSpriteFrame("ico-sound-enable.png");
        PCTrackEvent("Disabled Sound", "");
    } else {
        game->setSoundEnabled(true);
        if (row && row->label) row->label->setString("Disable Sound");
        if (row) row->icon->setSpriteFrame("ico-sound-disable.png");
        // Comes after sound is switched on, so the click can confirm it; switching off plays
        // nothing here.
        game->playSound(kClick);
    }
}

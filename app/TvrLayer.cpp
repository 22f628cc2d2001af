// TvrLayer.cpp: the coin bar, the listeners of a scene on screen, the back key and touch targets.
#include "app/TvrLayer.h"

#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/ScreenClass.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "app/ModalDialog.h"
#include "privacy/CriticalUpdate.h"
#include "privacy/DataSettings.h"
#include "privacy/MoreApps.h"
#include "privacy/Support.h"
#include "rewards/AchievementPopup.h"
#include "rewards/Achievements.h"
#include "rewards/EnjoyCoins.h"
#include "rewards/Rate.h"
#include "rewards/RetentionHelper.h"
#include "rewards/TodayReward.h"

// Builds the coin bar, menu and reward icon once in initWithColor, then ties them to game-wide
// events for as long as the layer is on screen: onEnter registers the listeners and onExit removes
// those that don't go with the node. The back key and the start of a touch both pass through
// acceptsInput. From there the key hides one open dialog or reaches onBackButtonPressed, while a
// finished touch opens the reward dialog or reaches onTouch.
eng::Ptr<eng::Scene> makeTaggedScene(eng::Node* layer, int sceneTag) {
    if (!layer) return nullptr;
    eng::Ptr<eng::Scene> scene = eng::Scene::create();
    scene->setTag(sceneTag);
    scene->setName(layer->getClassName());
    layer->setTag(TvrLayer::kLayerTag);
    scene->addChild(layer);
    return scene;
}

// With tag 4 running, gridPlay false and gamePlay true, the answer is true even if inputEnabled is
// false.
bool tvrAcceptsInput(int runningSceneTag, bool gridPlay, bool gamePlay, bool inputEnabled) {
    if (runningSceneTag == 4) return gridPlay || gamePlay;
    return inputEnabled;
}

// With entries 1 and 5 both visible this returns 1, so the lower index wins. The caller's array
// and switch must keep the same order.
int tvrBackKeyDialog(const bool visible[7]) {
    for (int i = 0; i < 7; ++i)
        if (visible[i]) return i;
    return -1;
}

TvrLayer::TvrLayer() = default;
TvrLayer::~TvrLayer() = default;

// Goes through the virtual initWithColor, so a derived override also runs for layers made without
// a colour.
bool TvrLayer::init() { return initWithColor(eng::Color4B{0, 0, 0, 0}); }

bool TvrLayer::initWithColor(const eng::Color4B& color) {
    if (!LayerColor::initWithColor(color)) return false;
    // Set before anything else, because the bar metrics, the coin label and acceptsInput use this
    // pointer without a null test.
    game = MpbGame::getInstance();
    achievements = Achievements::getInstance();
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    visibleWidth = vs.width;
    visibleHeight = vs.height;
    BarMetrics bars = barMetrics(game->getScreenType(), game->isTallScreen, visibleHeight);
    topBarHeight = bars.topBarHeight;
    bottomBarHeight = bars.bottomBarHeight;
    coinBarCenterFactor = bars.coinBarCenterFactor;
    // The bar's centre, measured down from the top edge. An 800-high SCREEN_TYPE_0 screen that
    // isn't tall gives 800 - 80 * 0.5 = 760; a tall 1280-high one gives 1280 - 140.8 * 0.62, about
    // 1192.7.
    const float barY = visibleHeight - topBarHeight * coinBarCenterFactor;

    auto band = eng::LayerColor::create(eng::Color4B{37, 143, 217, 255}, visibleWidth, topBarHeight);
    band->setName("coin-bar-bg");
    band->setPosition(eng::Vec2(0, visibleHeight - topBarHeight));
    addChild(band, kZBarBackground);

    coinBar_ = eng::Sprite::createWithSpriteFrameName("coins-bar.png");
    // An empty sprite stands in when the frame can't be made, so the code below and the touch code
    // can use coinBar_ without a test.
    if (!coinBar_) coinBar_ = eng::Sprite::create();
    coinBar_->setName("btn-coin");
    coinBar_->setPosition(eng::Vec2(visibleWidth * 0.5f, barY));
    addChild(coinBar_, kZTop);

    coinIcon_ = eng::Sprite::createWithSpriteFrameName("coin.png");
    if (!coinIcon_) coinIcon_ = eng::Sprite::create();
    coinIcon_->setName("anim-coin");
    const float barWidth = coinBar_->getContentSize().width;
    // Lines up the icon's left edge with the bar's: a 200-wide bar centred at 320 and a 40-wide
    // icon give 320 - 100 + 20 = 240.
    coinIcon_->setPosition(eng::Vec2(coinBar_->getPositionX() - barWidth * 0.5f +
                                         coinIcon_->getContentSize().width * 0.5f,
                                     barY));
    addChild(coinIcon_, kZTop);

    coinLabel_ = MpbLabel::create(game->getCoinsGrouped(), 22, MpbLabel::TTF);
    if (coinLabel_) {
        coinLabel_->setColor(eng::Color3B::white());
        coinLabel_->setName("coin-text");
        const eng::Size& bar = coinBar_->getContentSize();
        // The label is a child of the bar, so this is in the bar's own coordinates: 10 units right
        // of its middle.
        coinLabel_->setPosition(eng::Vec2(10 + bar.width * 0.5f, bar.height * 0.5f));
        coinBar_->addChild(coinLabel_);
    }

    slideMenu_ = SlideMenu::create();
    if (slideMenu_) {
        slideMenu_->registerCallback([this](SlideMenu::EventType t) { slideMenuActionCallback(t); });
        addChild(slideMenu_, kZTop);
    }

    todayRewardIcon_ = eng::Sprite::createWithSpriteFrameName("todays_rwd_notif_ico.png");
    if (!todayRewardIcon_) todayRewardIcon_ = eng::Sprite::create();
    todayRewardIcon_->setName("todays-reward-icon");
    todayRewardIcon_->setPosition(eng::Vec2(215, barY + 25));
    addChild(todayRewardIcon_, kZTop);
    refreshTodayRewardIcon();
    return true;
}

void TvrLayer::refreshTodayRewardIcon() {
    if (todayRewardIcon_)
        todayRewardIcon_->setVisible(RetentionHelper::getInstance()->isTodaysRewardAvail());
}

void TvrLayer::onEnter() {
    LayerColor::onEnter();
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();

    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) { onKeyReleased(int(code)); };
    d->addEventListenerWithSceneGraphPriority(keys, this);

    // These four listeners aren't bound to a node, so their pointers are kept for onExit to remove
    // them. Their lambdas capture this and must not outlive the layer.
    coinsListener_ = d->addCustomEventListener(COINS_CHANGED_NOTIFICATION,
                                               [this](eng::EventCustom* e) { coinsChangedCallback(e); });
    dialogTriggerListener_ = d->addCustomEventListener(DIALOG_TRIGGER_NOTIFICATION,
                                                       [this](eng::EventCustom* e) { dialogTriggerCallback(e); });
    achievementListener_ = d->addCustomEventListener(SHOW_UNLOCKED_ACHIEVEMENT,
                                                     [this](eng::EventCustom*) { showUnlockedAchievement(this); });
    removeAdsListener_ = d->addCustomEventListener(REMOVE_ADS_NOTIFICATION,
                                                   [this](eng::EventCustom* e) { removeAdsCallback(e); });

    // This one goes with the node, so it needs no removal in onExit.
    auto today = eng::EventListenerCustom::create(TODAY_REWARD_NOTIFICATION,
                                                  [this](eng::EventCustom*) { refreshTodayRewardIcon(); });
    d->addEventListenerWithSceneGraphPriority(today, this);

    // Called directly with no event, so removeAdsCallback has to accept null.
    removeAdsCallback(nullptr);
    addTouch(coinBar_);
    // Coins and reward state may have changed while the listeners were off, so both are read again
    // here.
    if (coinLabel_) coinLabel_->setString(game->getCoinsGrouped());
    refreshTodayRewardIcon();
}

void TvrLayer::onExit() {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // Each pointer is cleared once removed, so another onExit without an onEnter between them does
    // nothing here.
    for (eng::EventListenerCustom** l : {&coinsListener_, &dialogTriggerListener_, &achievementListener_, &removeAdsListener_}) {
        if (*l) d->removeEventListener(*l);
        *l = nullptr;
    }
    LayerColor::onExit();
}

bool TvrLayer::acceptsInput() const {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    // With no running scene the tag is -1, which leaves the decision to inputEnabled.
    return tvrAcceptsInput(running ? running->getTag() : -1, game->getGridPlay(), game->getGamePlay(), inputEnabled);
}

void TvrLayer::onKeyReleased(int keyCode) {
    if (keyCode != int(eng::EventKeyboard::KeyCode::KEY_BACK)) return;
    if (!acceptsInput()) return;
    const bool visible[7] = {
        rate_ && rate_->isVisible(),
        enjoyCoins_ && enjoyCoins_->isVisible(),
        moreApps_ && moreApps_->eng::Node::isVisible(),
        support_ && support_->isVisible(),
        dataSettings_ && dataSettings_->isVisible(),
        todayReward_ && todayReward_->isVisible(),
        criticalUpdate_ && criticalUpdate_->isVisible(),
    };
    // One press hides at most one dialog, then returns. A case is reached only if its entry was
    // true, which already proves the pointer is not null.
    switch (tvrBackKeyDialog(visible)) {
        case 0: rate_->hide(); return;
        case 1: enjoyCoins_->hide(0); return;
        case 2: moreApps_->hide(); return;
        case 3: support_->hide(); return;
        case 4: dataSettings_->hide(); return;
        case 5: todayReward_->hide(); return;
        case 6: criticalUpdate_->hide(); return;
        default: break;
    }
    if (slideMenu_ && slideMenu_->isVisible()) return;  // the open menu closes itself
    onBackButtonPressed();
}

void TvrLayer::addTouch(eng::Node* node) {
    if (!node) return;
    // The listener made here is a template that is never registered itself; its callbacks and
    // swallow setting must be in place before the first clone.
    if (!touchListener_) {
        touchListener_ = eng::EventListenerTouchOneByOne::create();
        touchListener_->setSwallowTouches(true);
        touchListener_->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return handleTouchBegan(t, e); };
        touchListener_->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { handleTouch(t, e); };
    }
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // onEnter runs again after a pushed scene pops: keep one listener per target.
    for (eng::Node* n : touchTargets_)
        if (n == node) return;
    touchTargets_.push_back(node);
    eng::Ptr<eng::EventListener> l = touchListener_->clone();
    d->addEventListenerWithSceneGraphPriority(l, node);
}

// Accepts a touch only if it lands inside a visible target while input is allowed. A refused touch
// leaves the close button's picture alone.
bool TvrLayer::handleTouchBegan(eng::Touch* touch, eng::Event* event) {
    eng::Node* target = event->getCurrentTarget();
    if (!target || !touchInsideNode(target, touch->getLocation()) || !target->isVisible() || !acceptsInput())
        return false;
    if (closeButton && target == closeButton.get()) closeButton->setSpriteFrame("x-button-1.png");
    return true;
}

void TvrLayer::handleTouch(eng::Touch* touch, eng::Event* event) {
    eng::Node* target = event->getCurrentTarget();
    if (!target) return;
    // Letting go outside the target cancels the tap. The close button goes back to its unpressed
    // frame whichever target was touched.
    if (!touchInsideNode(target, touch->getLocation())) {
        if (closeButton) closeButton->setSpriteFrame("x-button-0.png");
        return;
    }
    if (target == coinBar_.get()) {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        PuzzleHelper* ph = PuzzleHelper::getInstance();
        // In the scene tagged 4, a coin bar tap is dropped while no tutorial hint is shown and the
        // current hint is below 2: hint 1 blocks it, hint 2 lets it through.
        if (running && running->getTag() == 4 && !ph->isTutorialHintShown() && ph->getCurrTutorialHint() < 2) return;
        if (RetentionHelper::getInstance()->isTodaysRewardAvail()) showTodayRewardDialog(true);
        return;
    }
    // Derived scenes get every target except the coin bar, whose branch above always returns.
    onTouch(target);
}

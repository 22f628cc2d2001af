// AchievementPopup.cpp: building the banner, its rise and fall, and the coin flight.
#include "rewards/AchievementPopup.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/FirebaseManager.h"
#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "platform/PlatformCalls.h"
#include "rewards/AchievementRules.h"
#include "rewards/Achievements.h"
#include "sync/SyncHelper.h"

namespace {
// Announces one pending achievement at a time and pays for it. show commits the id in the
// Achievements book first, then plays a chain of actions: the dim layer darkens, the panel rises,
// and seven coins fly to the scene's coin counter, each adding its part to shownCoins_. hide may
// cut this chain at any point, because the payment is already made; half a second later it asks
// the book for the next pending id. visible_ guards both ends, so show is ignored while the popup
// is up and hide while it is down.
constexpr const char* kIconName = "anim-icon";
constexpr float kCoinSpeed = 1200;     // design units a second
constexpr float kCoinInterval = 0.1f;  // between two coins leaving the panel
// In the panel's own coordinates, as the coins are its children.
const eng::Vec2 kCoinStart(491, 52);

// Gives text such as {"achievement_id":"tweet"}. Passing the allocator makes the document copy the
// id, so it does not depend on the caller's string; the writer escapes special characters.
std::string unlockPayload(const std::string& id) {
    rapidjson::Document d(rapidjson::kObjectType);
    d.AddMember("achievement_id", rapidjson::Value(id.c_str(), rapidjson::SizeType(id.size()), d.GetAllocator()),
                d.GetAllocator());
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    d.Accept(w);
    return buf.GetString();
}

// Depth first, and the node itself is tested before its children, so the first match in child
// order wins.
eng::Node* findNamed(eng::Node* n, const std::string& name) {
    if (!n) return nullptr;
    if (n->getName() == name) return n;
    for (const auto& c : n->getChildren())
        if (eng::Node* f = findNamed(c.get(), name)) return f;
    return nullptr;
}
}  // namespace

eng::Ptr<AchievementPopup> AchievementPopup::create() {
    eng::Ptr<AchievementPopup> p(new AchievementPopup());
    return p->init() ? p : nullptr;
}

// The order matters: initOptions lays out from visibleSize_, and addEvents attaches listeners to
// the nodes that initOptions creates.
bool AchievementPopup::init() {
    if (!Layer::init()) return false;
    setName("AchievementPopup");
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    initOptions();
    addEvents();
    return true;
}

void AchievementPopup::initOptions() {
    // Starts fully transparent; show fades it to kDimOpacity.
    dim_ = eng::LayerColor::create(eng::Color4B{0, 0, 0, 0});
    dim_->setName("popup-dim");
    dim_->setContentSize(visibleSize_);
    addChild(dim_, 0);

    panel_ = eng::Sprite::createWithSpriteFrameName("achievement-popup.png");
    // An empty sprite stands in for missing art, since the rest of the class uses panel_ without
    // testing it. The labels below may stay null and are tested instead.
    if (!panel_) panel_ = eng::Sprite::create();
    panel_->setName("popup-panel");
    // Lets hide fade the icon, the labels and the panel together by changing the panel's opacity
    // alone.
    panel_->setCascadeOpacityEnabled(true);
    const eng::Size ps = panel_->getContentSize();
    panel_->setPosition(eng::Vec2(visibleSize_.width / 2, -ps.height / 2));
    addChild(panel_, 1);

    // An invisible 80 by 80 touch target over the panel's upper right corner, placed by fractions
    // of the panel's size like the labels.
    closeArea_ = eng::Sprite::create();
    closeArea_->setName("popup-close");
    closeArea_->setContentSize(eng::Size(80, 80));
    closeArea_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    closeArea_->setPosition(eng::Vec2(ps.width * 0.95f, ps.height * 0.76f));
    panel_->addChild(closeArea_, 3);

    description_ = MpbLabel::create(" ", 26, MpbLabel::TTF);
    if (description_) {
        description_->setName("description");
        description_->setColor(eng::Color3B::white());
        description_->setAlignment(eng::TextHAlignment::LEFT);
        description_->setAnchorPoint(eng::Vec2(0, 0.5f));
        description_->setPosition(eng::Vec2(ps.width * 0.28f, ps.height * 0.68f));
        panel_->addChild(description_, 2);
    }
    reward_ = MpbLabel::create("0", 22, MpbLabel::TTF);
    if (reward_) {
        reward_->setName("reward");
        reward_->setColor(eng::Color3B::white());
        reward_->setAnchorPoint(eng::Vec2(0, 0.5f));
        reward_->setPosition(eng::Vec2(ps.width * 0.89f, ps.height * 0.33f));
        panel_->addChild(reward_, 2);
    }
}

void AchievementPopup::addEvents() {
    auto l = eng::EventListenerTouchOneByOne::create();
    // While the popup is up, a touch claimed here does not go on to the scene below. Once visible_
    // is false, onTouchBegan refuses touches and they pass through, even during the fade.
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return visible_ && touchInsideNode(e->getCurrentTarget(), t->getLocation()); };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onPopupTouchEvent(t, e); };
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->addEventListenerWithSceneGraphPriority(l, dim_.get());
    // Each of the three nodes needs its own listener, so the first is cloned; getCurrentTarget
    // then tells onPopupTouchEvent which node was hit.
    d->addEventListenerWithSceneGraphPriority(l->clone(), panel_.get());
    d->addEventListenerWithSceneGraphPriority(l->clone(), closeArea_.get());
}

bool AchievementPopup::onPopupTouchEvent(eng::Touch* touch, eng::Event* event) {
    eng::Node* n = event->getCurrentTarget();
    // Tested again at the end of the touch: the finger may have slid off the node, or the popup
    // may have closed since the touch began.
    if (!visible_ || !touchInsideNode(n, touch->getLocation())) return false;
    // A tap on the banner itself keeps it; outside it or on its corner it closes.
    if (n == panel_.get()) return false;
    hide();
    return true;
}

void AchievementPopup::show(const std::string& id) {
    if (visible_ || id.empty()) return;
    Achievements* book = Achievements::getInstance();
    const auto& pending = book->getPendingIds();
    if (std::find(pending.begin(), pending.end(), id) == pending.end()) return;
    MpbGame* game = MpbGame::getInstance();
    // Read before the commit, so the counter can climb from the balance the player had before the
    // reward.
    const int oldBalance = game->getCoins();
    // The rule pays before anything moves; the animation only shows what was paid.
    const int paid = book->commitUnlocked(id);
    // commitUnlocked has already dropped the id from the pending list, so the next request moves
    // on to another id and cannot loop on this one.
    if (paid < 0) {
        // Already announced (an old save listed it twice): nothing to show, go on with the rest.
        book->showPendingUnlock();
        return;
    }
    id_ = id;
    paid_ = paid;
    SyncHelper::getInstance()->updateCoins(paid);
    FirebaseManager::getInstance()->earnCoins(paid, true);
    PCTrackFirebaseEvent("unlock_achievement", unlockPayload(id));
    game->playSound("sounds/CrossWord_AchievementUnlock.wav");

    if (description_) description_->setString(book->getStringValue(id, "description", true));
    if (reward_) reward_->setString(std::to_string(paid));
    if (eng::Node* old = panel_->getChildByName(kIconName)) old->removeFromParent();
    // Coins carry the tags 0 to 6; any left over from an earlier announcement go before new ones
    // take the same tags.
    for (int tag = 0; tag < kCoins; ++tag)
        if (eng::Node* c = panel_->getChildByTag(tag)) c->removeFromParent();
    const eng::Size ps = panel_->getContentSize();
    if (auto icon = eng::Sprite::createWithSpriteFrameName(id + ".png")) {
        icon->setName(kIconName);
        icon->setScale(3);
        icon->setPosition(eng::Vec2(ps.width * 0.132f, ps.height * 0.51f));
        panel_->addChild(icon, 2);
    }

    // A fade started by hide may still be running and would pull the new banner back to
    // transparent, so it is stopped before the opacity is restored.
    panel_->stopAllActions();
    dim_->stopAllActions();
    panel_->setOpacity(255);
    panel_->setPosition(eng::Vec2(visibleSize_.width / 2, -ps.height / 2));
    shownCoins_ = oldBalance;
    // The steps are chained by callbacks: 0.1 seconds of dimming, 0.7 seconds of rising, then the
    // coins. The panel's y goes from -h/2 to 260 + h/2, so a panel 200 high moves from -100 to
    // 360.
    dim_->runAction(eng::Sequence::create(
        {eng::FadeTo::create(0.1f, kDimOpacity), eng::CallFunc::create([this] {
             panel_->runAction(eng::Sequence::create(
                 {eng::EaseCubicActionIn::create(
                      eng::MoveTo::create(0.7f, eng::Vec2(visibleSize_.width / 2, 260 + panel_->getContentSize().height / 2))),
                  eng::CallFunc::create([this] { flyCoins(paid_, shownCoins_); })}));
         })}));
    visible_ = true;
}

// Looked up anew at each use, since the counter belongs to the running scene and may be missing.
eng::Node* AchievementPopup::coinCounter() const {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return findNamed(s, "coin-text");
}

void AchievementPopup::flyCoins(int reward, int oldBalance) {
    shownCoins_ = oldBalance;
    eng::Node* counter = coinCounter();
    // The counter's position is converted into the panel's space, where the coins move. Without a
    // counter they fly straight up by the height of the screen.
    const eng::Vec2 target = counter ? panel_->convertToNodeSpace(counter->convertToWorldSpaceAR(eng::Vec2(0, 0)))
                                     : eng::Vec2(kCoinStart.x, kCoinStart.y + visibleSize_.height);
    // The seven parts match kCoins and add up to the reward: 100 gives six coins of 14 and a last
    // one of 16.
    const std::vector<int> parts = achievement_rules::coinParts(reward);
    for (int i = 0; i < kCoins; ++i) {
        auto coin = eng::Sprite::createWithSpriteFrameName("coin.png");
        if (!coin) coin = eng::Sprite::create();
        coin->setTag(i);
        coin->setScale(0.85f);
        coin->setOpacity(170);
        coin->setPosition(kCoinStart);
        // Hidden until its own delay has passed, so waiting coins do not pile up at the start
        // point. Coin 3 appears after 0.3 seconds.
        coin->setVisible(false);
        panel_->addChild(coin, 4);
        // Dividing by the speed gives the same pace at any distance: 600 units take half a second.
        const float distance = std::hypot(target.x - kCoinStart.x, target.y - kCoinStart.y);
        const int part = parts[size_t(i)];
        coin->runAction(eng::Sequence::create({eng::DelayTime::create(kCoinInterval * float(i)), eng::Show::create(),
                                               eng::MoveTo::create(distance / kCoinSpeed, target),
                                               eng::CallFunc::create([this, part] { coinLanded(part); }),
                                               eng::RemoveSelf::create()}));
    }
}

// With an old balance of 50 and a reward of 100 the counter shows 64, 78 and so on to 134, then
// 150. This changes the display alone; without a label the total and the sound still go on.
void AchievementPopup::coinLanded(int part) {
    shownCoins_ += part;
    if (auto* label = dynamic_cast<eng::Label*>(coinCounter())) label->setString(MpbGame::getPriceGrouped(shownCoins_));
    MpbGame::getInstance()->playSound("sounds/CrossWord_GetCoin.mp3");
}

void AchievementPopup::hide() {
    if (!visible_) return;
    for (int tag = 0; tag < kCoins; ++tag)
        if (eng::Node* c = panel_->getChildByTag(tag)) c->removeFromParent();
    // Also cancels a rise or a dimming still under way, whose callbacks would otherwise start the
    // coins on a closed popup.
    panel_->stopAllActions();
    dim_->stopAllActions();
    panel_->runAction(eng::FadeTo::create(0.5f, 0));
    dim_->runAction(eng::FadeTo::create(0.1f, 0));
    visible_ = false;
    MpbGame* game = MpbGame::getInstance();
    game->playSound("sounds/CrossWord_Popup_Close.mp3");
    game->addCoins(0, true);
    // The delay matches the panel's fade of 0.5 seconds. It runs on the popup itself, not on
    // panel_ or dim_, whose actions show stops. The closed callback comes before the request for
    // the next id.
    runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
                                         if (closed_) closed_();
                                         Achievements::getInstance()->showPendingUnlock();
                                     })}));
}

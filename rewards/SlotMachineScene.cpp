// SlotMachineScene.cpp: building the machine, the draw (paid and recorded before the spin), the
// spin, the buttons, one roll again after a video, and leaving once.
#include "rewards/SlotMachineScene.h"

#include <algorithm>

#include "app/FirebaseManager.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/SceneHooks.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "menus/LevelScene.h"
#include "platform/PlatformBridge.h"
#include "rewards/CoinFlight.h"
#include "rewards/RetentionHelper.h"
#include "sync/SyncHelper.h"

namespace {
// Runs the slot machine: initWith() lays out the scene and chooses the table, and
// loadSlotMachine() draws and pays the prize, then plays a spin that merely shows the result. A
// timer set to the spin's length calls showButtons(), which flies the coins and offers the ways
// on. A granted video leads through onVideoReward() to rollAgain(), which reloads the machine with
// new weights. The flag leaving_ is shared by the handlers and stops taps, videos and second exits
// once the scene is closing.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
}  // namespace

eng::Ptr<eng::Scene> SlotMachineScene::createScene(const std::vector<SMReward>& table, bool rollAgainOffered, int day) {
    eng::Ptr<SlotMachineScene> layer = create(table, rollAgainOffered, day);
    if (!layer) return nullptr;
    return makeTaggedScene(layer.get(), kSceneTag);
}

eng::Ptr<SlotMachineScene> SlotMachineScene::create(const std::vector<SMReward>& table, bool rollAgainOffered, int day) {
    eng::Ptr<SlotMachineScene> s(new SlotMachineScene());
    return s->initWith(table, rollAgainOffered, day) ? s : nullptr;
}

// A table that is not empty marks a daily reward; an empty one means the prizes after a level. The
// table, the mode and the day must be set before loadSlotMachine(), which pays by them. Building
// the scene therefore already changes the balance, even if it is never shown.
bool SlotMachineScene::initWith(const std::vector<SMReward>& table, bool rollAgainOffered, int day) {
    if (!TvrLayer::initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    if (slideMenu_) slideMenu_->setEnabled(false, false);
    rollAgainOffered_ = rollAgainOffered;
    const int type = game->getScreenType();

    closeButton = eng::Sprite::createWithSpriteFrameName("x-button-0.png");
    // An empty sprite stands in for a missing picture, so later code can use the button without a
    // null check.
    if (!closeButton) closeButton = eng::Sprite::create();
    closeButton->setName("close-button");
    closeButton->setAnchorPoint(eng::Vec2(0, 0.5f));
    closeButton->setPosition(eng::Vec2(5, visibleHeight - topBarHeight * coinBarCenterFactor));
    addChild(closeButton, kZBarBackground);

    title_ = eng::Sprite::createWithSpriteFrameName("slot_title.png");
    if (!title_) title_ = eng::Sprite::create();
    title_->setName("slot_title");
    const float th = title_->getContentSize().height;
    // The slot band and the buttons are placed from this height, so moving the title moves them
    // along.
    titleY_ = visibleHeight - topBarHeight - th * (type == 0 || type == 1 ? 0.35f : 0.5f);
    title_->setPosition(eng::Vec2(visibleWidth * 0.5f, titleY_));
    addChild(title_, 1);

    slotLayer_ = eng::LayerColor::create(eng::Color4B{8, 23, 33, 255}, visibleWidth, 192);
    slotLayer_->setName("slot_layer");
    // The band is 192 high, so its top edge lies 128 below the title's centre.
    slotLayer_->setPosition(eng::Vec2(0, titleY_ - 320));
    addChild(slotLayer_, 1000);

    if (!table.empty()) {
        dailyMode_ = true;
        table_ = table;
        // The day is fixed once, so a second roll adds to the same day's record even if a new day
        // has begun meanwhile.
        rewardDay_ = day > 0 ? day : RetentionHelper::getInstance()->getDay();
    } else {
        table_ = RewardRules::levelRewardTable();
        RewardRules::shuffle(table_, RewardRules::sharedStream());
    }
    inputEnabled = true;
    loadSlotMachine();
    return true;
}

void SlotMachineScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(closeButton);
    // Entering can happen again, for example after a scene on top is popped. The flag keeps one
    // listener, so a granted video is handled once.
    if (!videoListener_) {
        videoListener_ = true;
        auto l = eng::EventListenerCustom::create(WATCH_VIDEO_REWARD_NOTIFICATION,
                                                  [this](eng::EventCustom*) { onVideoReward(); });
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    }
}

void SlotMachineScene::onExit() {
    // A spin left unfinished has been paid; the next scene shows the real balance.
    game->setDisplayCoins(-1);
    TvrLayer::onExit();
}

// Builds the slots, the bars and the light, draws the prize and starts the spin. It runs once for
// each roll and expects an empty slot layer. Slots are a quarter of the width apart: at a width of
// 640 their centres are 80, 240, 400 and 560.
void SlotMachineScene::loadSlotMachine() {
    const float m = visibleWidth / 4;
    for (int i = 0; i < int(table_.size()) && i < 4; ++i) {
        const float x = m / 2 + m * float(i);
        // Each slot starts growing 0.1 s after the one to its left.
        const float grow = 0.1f * float(i);
        auto glow = eng::Sprite::createWithSpriteFrameName("slot_glow.png");
        if (!glow) glow = eng::Sprite::create();
        glow->setName("slot_glow");
        glow->setPosition(eng::Vec2(x, 96));
        glow->setScale(0);
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(6, 180)));
        glow->runAction(eng::Sequence::create({eng::DelayTime::create(grow), eng::ScaleTo::create(0.2f, 1)}));
        slotLayer_->addChild(glow, 1);
        auto coin = eng::Sprite::createWithSpriteFrameName("slot_coin.png");
        if (!coin) coin = eng::Sprite::create();
        coin->setName("slot_coin");
        coin->setPosition(eng::Vec2(x, 96));
        coin->setScale(0);
        coin->runAction(eng::Sequence::create({eng::DelayTime::create(grow), eng::ScaleTo::create(0.2f, 1)}));
        slotLayer_->addChild(coin, 1000);
        if (auto amount = MpbLabel::create(std::to_string(table_[size_t(i)].coins), 36, MpbLabel::TTF)) {
            amount->setName("slot_amount");
            amount->setPosition(eng::Vec2(x, 40));
            amount->setScale(0);
            amount->runAction(eng::Sequence::create({eng::DelayTime::create(grow), eng::ScaleTo::create(0.2f, 1)}));
            slotLayer_->addChild(amount, 1001);
        }
    }
    auto top = eng::LayerColor::create(eng::Color4B{4, 14, 22, 255}, visibleWidth, 9.5f);
    top->setPosition(eng::Vec2(0, 192));
    slotLayer_->addChild(top, 3);
    auto bottom = eng::LayerColor::create(eng::Color4B{4, 14, 22, 255}, visibleWidth, 9.5f);
    bottom->setPosition(eng::Vec2(0, -9.5f));
    slotLayer_->addChild(bottom, 3);

    auto light = eng::Sprite::createWithSpriteFrameName("slot_selected1.png");
    if (!light) light = eng::Sprite::create();
    light->setName("light");
    // Lets the tint of the moving light reach the inner picture, which is its child.
    light->setCascadeColorEnabled(true);
    if (auto inner = eng::Sprite::createWithSpriteFrameName("slot_selected2.png")) {
        inner->setPosition(eng::Vec2(light->getContentSize().width / 2, light->getContentSize().height / 2));
        light->addChild(inner);
    }
    // The light starts one slot width left of slot 0, outside the screen, so the first move of one
    // width lands exactly on slot 0.
    light->setPosition(eng::Vec2(-m / 2, 96));
    slotLayer_->addChild(light, 2);

    // Decide, pay and record before anything moves: leaving mid-spin keeps the prize.
    const int z = eng::Random::intRange(1, 100);
    selectedIndex_ = RewardRules::slotIndexFor(table_, z);
    ++rolls_;
    // A table without entries gives index -1; the win is then 0 and nothing is paid.
    const int w = selectedIndex_ >= 0 ? std::max(0, table_[size_t(selectedIndex_)].coins) : 0;
    if (w > 0) {
        game->addCoins(w, false);
        FirebaseManager::getInstance()->earnCoins(w, false);
        SyncHelper::getInstance()->updateCoins(w);
    }
    // The balance already holds the win, so the bar is told to show the amount before it. With 100
    // coins and a win of 30 the balance is 130 and the bar shows 100 during the spin.
    game->setDisplayCoins(game->getCoins() - w);
    if (dailyMode_) {
        RetentionHelper* r = RetentionHelper::getInstance();
        // setRewardGot() overwrites, so the earlier amount is added here: 50 and then 80 on a
        // second roll leaves 130 for the day.
        r->setRewardGot(rewardDay_, r->getRewardGot(rewardDay_) + w);
    }

    std::vector<eng::FiniteTimeAction*> moves{eng::DelayTime::create(1.5f)};
    const RewardRules::Rgb four = RewardRules::lightColour(3);
    moves.push_back(eng::Spawn::create({eng::MoveBy::create(0.02f, eng::Vec2(m, 0)), eng::TintTo::create(0.02f, four.r, four.g, four.b)}));
    const int steps = RewardRules::slotSteps(selectedIndex_);
    for (int k = 0; k < steps; ++k) {
        const RewardRules::Rgb c = RewardRules::lightColour(k);
        moves.push_back(eng::DelayTime::create(0.07f));
        // Direction and step count must stay the same as in RewardRules::lightPath(); otherwise
        // the light rests on a slot other than the one paid.
        moves.push_back(eng::Spawn::create({eng::MoveBy::create(0.02f, eng::Vec2((k / 3) % 2 == 0 ? m : -m, 0)),
                                            eng::TintTo::create(0.02f, c.r, c.g, c.b)}));
    }
    light->runAction(eng::EaseIn::create(eng::Sequence::create(moves), 0.4f));
    game->playSound("sounds/spinning-wheel.mp3");
    // The waiting time is computed apart from the actions above, so a changed delay or move time
    // must be changed in spinDuration() too. For index 2 it is 1.52 + 26 * 0.09 = 3.86 s.
    scheduleOnce([this](float dt) { showButtons(dt); }, RewardRules::spinDuration(selectedIndex_), "slot-buttons");
}

// Adds a button that starts at scale 0, so the caller must run an action that grows it or it stays
// invisible. The name decides what a tap does in onClickButton(). The scene keeps the node as its
// child and the caller gets a plain pointer, null when the picture is missing.
eng::Node* SlotMachineScene::addButton(const char* name, const char* text, float fontSize, eng::Color3B tint, float y) {
    eng::Ptr<eng::Scale9Sprite> b = eng::Scale9Sprite::createWithSpriteFrameName("slot_btn.png");
    if (!b) return nullptr;
    b->setName(name);
    b->setPreferredSize(eng::Size(330, 80));
    b->setColor(tint);
    b->setPosition(eng::Vec2(visibleWidth * 0.5f, y));
    b->setScale(0);
    if (auto l = MpbLabel::create(text, fontSize, MpbLabel::TTF)) {
        l->setName(std::string(name) + "-text");
        l->setPosition(eng::Vec2(165, 40));
        b->addChild(l);
    }
    addChild(b, 1001);
    addTouch(b);
    return b.get();
}

void SlotMachineScene::showButtons(float) {
    game->playSound("sounds/spinning-wheel-award.mp3");
    showCoinRewardAnim();
    // The buttons sit under the slots (the title's height less the slot band and a gap).
    const float y = titleY_ - 320 - 70;
    // The offer is cleared before a second roll, so that roll ends with the Continue button alone,
    // placed higher because no video button stands above it.
    if (rollAgainOffered_) {
        if (auto l = MpbLabel::create("Roll Again?", 40, MpbLabel::TTF)) {
            l->setName("roll_again");
            l->enableBold();
            l->setPosition(eng::Vec2(visibleWidth * 0.5f, y));
            l->setScale(0);
            l->runAction(eng::ScaleTo::create(0.4f, 1));
            addChild(l, 1001);
        }
        if (eng::Node* w = addButton("watch_ad", "Watch Video Ad", 31, eng::Color3B{126, 190, 34}, y - 75)) {
            w->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.4f, 1),
                                                eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.2f, 0.8f),
                                                eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.1f, 0.9f),
                                                eng::ScaleTo::create(0.1f, 1.0f)}));
        }
        if (eng::Node* c = addButton("continue", "Continue", 31, eng::Color3B{4, 14, 22}, y - 160))
            c->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.4f, 0.95f)}));
    } else if (eng::Node* c = addButton("continue", "Continue", 31, eng::Color3B{4, 14, 22}, y - 40)) {
        c->runAction(eng::ScaleTo::create(0.4f, 1));
    }
}

void SlotMachineScene::showCoinRewardAnim() {
    if (selectedIndex_ < 0) return;
    const int w = std::max(0, table_[size_t(selectedIndex_)].coins);
    const float m = visibleWidth / 4;
    // The same formula as for the slot pictures, in the band's own coordinates. The confetti uses
    // it as it is; the coins fly in the scene and need the world position.
    const eng::Vec2 slot(m / 2 + m * float(selectedIndex_), 96);
    if (auto confetti = eng::ParticleSystem::create("particles/Slot Select Confetti.plist")) {
        confetti->setName("confetti");
        confetti->setScale(0.5f);
        confetti->setPosition(slot);
        confetti->setAutoRemoveOnFinish(true);
        slotLayer_->addChild(confetti, 1002);
    }
    // A win of 50 flies as 1, 1, 1, 1 and 46. The callback ends the held-back amount, so the bar
    // shows the real balance again.
    flyCoins(this, coinBarOf(this), slotLayer_->convertToWorldSpace(slot), RewardRules::slotFlight(w), "slot_coin.png",
             0.12f, [this] { game->setDisplayCoins(-1); });
}

void SlotMachineScene::onTouch(eng::Node* node) {
    if (node == closeButton.get()) {
        onBackButtonPressed();
        return;
    }
    onClickButton(node);
}

void SlotMachineScene::onClickButton(eng::Node* sender) {
    // During the short wait before the scene changes the buttons are still there, and their taps
    // are dropped.
    if (!sender || leaving_) return;
    const std::string& name = sender->getName();
    if (name == "watch_ad") {
        // One video a roll: the button takes its first tap only.
        if (videoRequested_ || !rollAgainOffered_) return;
        videoRequested_ = true;
        game->playSound(kClick);
        // The button may still be pulsing; unless stopped, those actions would overwrite the
        // pressed scale set next.
        sender->stopAllActions();
        sender->setScale(0.95f);
        sender->setOpacity(120);
        PCWatchVideoAd(WATCH_VIDEO_FOR_SLOT_MACHINE);
    } else if (name == "continue") {
        game->playSound(kClick);
        showPrevSceneWithXAnim();
    }
}

// Both flags are cleared at once, before the delayed roll, so a second notification in between
// finds no request and does nothing.
void SlotMachineScene::onVideoReward() {
    // Only the video this machine asked for, once, and only where a roll again was offered.
    if (leaving_ || !videoRequested_ || !rollAgainOffered_ || game->getWatchVideoFor() != WATCH_VIDEO_FOR_SLOT_MACHINE)
        return;
    videoRequested_ = false;
    rollAgainOffered_ = false;
    // The buttons may be inside their own touch handler: rebuild after it unwinds.
    scheduleOnce([this](float) { rollAgain(); }, 0, "roll-again");
}

void SlotMachineScene::rollAgain() {
    // The player may have closed the scene between the video and this delayed call. A roll now
    // would pay a prize while the scene is going away.
    if (leaving_) return;
    rollAgainOffered_ = false;
    // The Continue button goes too, since showButtons() adds a fresh set after the new spin and a
    // leftover would lie under it.
    for (const char* n : {"watch_ad", "continue", "roll_again"}) {
        eng::Node* c = getChildByName(n);
        if (!c) continue;
        // The base keeps its touch targets by address: a later button may reuse this one's.
        touchTargets_.erase(std::remove(touchTargets_.begin(), touchTargets_.end(), c), touchTargets_.end());
        c->removeFromParent();
    }
    // Clears the old slots and the light, as loadSlotMachine() adds a full new set.
    slotLayer_->removeAllChildren();
    // Needs the index of the first win, so it must run before loadSlotMachine() draws a new one.
    // The first prize stays paid and the second is added to it.
    table_ = RewardRules::rollAgainTable(table_, selectedIndex_);
    loadSlotMachine();
}

void SlotMachineScene::onBackButtonPressed() {
    // Tested before the sound, so repeated presses do not click again.
    if (leaving_) return;
    game->playSound(kClick);
    showPrevSceneWithXAnim();
}

void SlotMachineScene::showPrevSceneWithXAnim() {
    // Leaving happens once: every later close, back key or button is ignored.
    if (leaving_) return;
    leaving_ = true;
    if (closeButton) closeButton->runAction(closeButtonAnimation());
    // The close button gets about 0.27 s for its animation before the scene changes. The Continue
    // button takes this way as well.
    scheduleOnce([this](float dt) { showPrevScene(dt); }, 8.0f / 30, "slot-leave");
}

void SlotMachineScene::showPrevScene(float) {
    eng::Director* d = eng::Director::getInstance();
    // A daily machine pushed over another scene goes back to it by popping. If it is the only
    // scene there is nothing to pop to, so the lobby is requested. After a level, a new level
    // scene takes this one's place and the stack keeps its height.
    if (dailyMode_ && d->getSceneCount() > 1) {
        d->popScene();
        return;
    }
    if (dailyMode_) {
        SceneHooks::get().requestLobby("");
        return;
    }
    if (eng::Ptr<eng::Scene> s = LevelScene::createScene(false)) d->replaceScene(s.get());
}

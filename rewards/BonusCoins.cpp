// BonusCoins.cpp: the burst, the title frames, the payment and the ring of flying coins.
#include "rewards/BonusCoins.h"

#include <cmath>
#include <memory>

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "platform/PlatformCalls.h"
#include "rewards/CoinFlight.h"
#include "rewards/RewardRules.h"
#include "sync/SyncHelper.h"


// Pays a random bonus as soon as it is shown, then plays a burst, a title and a ring of coins over
// the parent scene. create refuses a null parent and keeps the pointer without attaching the node;
// show pays, attaches it and starts the animation. After a delay each coin gets its own flyCoins
// call, and a shared counter of landings decides when the display hold ends and the node removes
// itself. The parent must outlive the wait between create and show, since it is held as a plain
// pointer.
eng::Ptr<BonusCoins> BonusCoins::create(eng::Node* parent) {
    if (!parent) return nullptr;
    eng::Ptr<BonusCoins> b(new BonusCoins());
    b->parent_ = parent;
    b->setName("BonusCoins");
    b->setContentSize(eng::Director::getInstance()->getVisibleSize());
    return b;
}

void BonusCoins::show() {
    // While the node is attached, a second call stops here, before it could pay the bonus again.
    if (!parent_ || getParent()) return;
    PCTrackFirebaseEvent("bonus_coin_dialog_view", "");
    // Decide and pay first; the animation only shows the coins arriving.
    const RewardRules::Uniform u = RewardRules::sharedStream();
    amount_ = RewardRules::bonusAmount(FirebaseManager::getInstance()->getGameParamIntVtr("bonus_coin_range"), u);
    MpbGame* game = MpbGame::getInstance();
    game->addCoins(amount_, false);
    FirebaseManager::getInstance()->earnCoins(amount_, true);
    SyncHelper::getInstance()->updateCoins(amount_);
    // Holds the shown balance at its old value so the landings can raise it: with 112 coins after
    // a payment of 12, the bar starts at 100.
    game->setDisplayCoins(game->getCoins() - amount_);

    parent_->addChild(this, 1006);
    const eng::Size vs = getContentSize();
    const eng::Vec2 centre(vs.width * 0.5f, vs.height * 0.5f);
    if (auto burst = eng::Sprite::createWithSpriteFrameName("bonus_burst.png")) {
        burst->setName("bonus_burst");
        burst->setPosition(centre);
        burst->setScale(0);
        burst->setOpacity(220);
        // A spawn lasts as long as its longest part, so this takes 0.3 + 0.9 + 0.7 = 1.9 seconds.
        // Full size comes at 0.55 seconds, just before the coins launch at 0.6.
        burst->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.3f, 1.0f),
             eng::Spawn::create({eng::ScaleTo::create(0.25f, 1.2f), eng::RotateBy::create(0.9f, 45)}),
             eng::Spawn::create({eng::ScaleTo::create(0.7f, 0), eng::FadeTo::create(0.7f, 0)})}));
        addChild(burst, 1);
    }
    if (auto title = eng::Sprite::createWithSpriteFrameName("bonus_coins_text_00.png")) {
        title->setName("bonus_coins_text");
        title->setPosition(centre);
        title->runAction(eng::Sequence::create({frameAnimation("bonus_coins_text_%02d.png", 1, 37, 0.05f), eng::FadeOut::create(0.2f)}));
        addChild(title, 2);
    }
    // The coins start on a ring round the middle, from a random angle, and leave after the burst.
    const std::vector<int> values = RewardRules::evenFlight(amount_, 10);
    const float start = float(u(0, 359)) * 3.14159265f / 180.0f;
    const CoinFlightTarget bar = coinBarOf(parent_);
    runAction(eng::Sequence::create({eng::DelayTime::create(0.6f), eng::CallFunc::create([this, values, start, bar] {
        const size_t n = values.size();
        // Every flyCoins call below carries one value and so reports its own end; the count is
        // shared because no single call knows which coin lands last.
        auto landed = std::make_shared<size_t>(0);
        for (size_t i = 0; i < n; ++i) {
            const float a = start + 2 * 3.14159265f * float(i) / float(n);
            // The ring has a radius of 150 in this node's space, but flyCoins expects a world
            // point.
            const eng::Vec2 from = convertToWorldSpace(
                eng::Vec2(getContentSize().width / 2 + 150 * std::cos(a), getContentSize().height / 2 + 150 * std::sin(a)));
            flyCoins(this, bar, from, {values[i]}, "bonus_coin_00.png", 0, [this, landed, n] {
                if (++*landed == n) {
                    MpbGame::getInstance()->setDisplayCoins(-1);
                    runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), eng::RemoveSelf::create()}));
                }
            });
            // The coin just launched turns as it flies.
            if (!getChildren().empty() && getChildren().back()->getName() == "flying-coin")
                getChildren().back()->runAction(
                    eng::RepeatForever::create(frameAnimation("bonus_coin_%02d.png", 0, 11, 1.0f / 30)));
        }
    })}));
}

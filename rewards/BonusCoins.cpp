// BonusCoins.cpp: a coin pop over the scene that removes itself.
#include "rewards/BonusCoins.h"

#include "app/MpbLabel.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"

eng::Ptr<BonusCoins> BonusCoins::create(eng::Node* parent) {
    if (!parent) return nullptr;
    eng::Ptr<BonusCoins> b(new BonusCoins());
    b->parent_ = parent;
    b->setName("BonusCoins");
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    b->setContentSize(vs);
    if (auto coin = eng::Sprite::createWithSpriteFrameName("coin-big.png")) {
        coin->setPosition(eng::Vec2(vs.width * 0.5f, vs.height * 0.5f));
        b->addChild(coin);
    }
    if (auto text = MpbLabel::create("Bonus Coins!", 48, MpbLabel::TTF)) {
        text->setPosition(eng::Vec2(vs.width * 0.5f, vs.height * 0.5f - 120));
        b->addChild(text);
    }
    return b;
}

void BonusCoins::show() {
    if (!parent_ || getParent()) return;
    parent_->addChild(this, 1006);
    setScale(0);
    runAction(eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.0f), eng::DelayTime::create(kDuration - 0.4f),
                                     eng::FadeOut::create(0.2f), eng::RemoveSelf::create()}));
}

// CoinFlight.cpp: the flying coins of the reward screens.
#include "rewards/CoinFlight.h"

#include <cmath>
#include <cstdio>

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/TvrLayer.h"
#include "engine/core/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

// Provides the coin animation shared by the reward screens: frame sequences from the sprite cache,
// a search for the coin bar, and the flight itself. flyCoins takes the target found by coinBarOf,
// launches one sprite per value and raises the displayed balance at each landing. It pays nothing:
// callers credit the coins and lower the displayed figure beforehand, then end that hold in the
// done callback. Host and label must stay alive until the last landing.
eng::Animate* frameAnimation(const char* format, int from, int to, float delay) {
    std::vector<eng::Ptr<eng::Ref>> list;
    eng::SpriteFrameCache* c = eng::SpriteFrameCache::getInstance();
    for (int i = from; i <= to; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, i);
        if (eng::SpriteFrame* f = c->getSpriteFrameByName(name)) list.emplace_back(f);
    }
    return eng::Animate::create(eng::Animation::create(list, delay).get());
}

eng::Animate* closeButtonAnimation() {
    std::vector<eng::Ptr<eng::Ref>> list;
    eng::SpriteFrameCache* c = eng::SpriteFrameCache::getInstance();
    for (int i = 2; i <= 9; ++i) {
        char name[32];
        // The ninth step wraps round to frame 0, so the turn ends on the button's resting image.
        std::snprintf(name, sizeof name, "x-button-%d.png", i <= 8 ? i : 0);
        if (eng::SpriteFrame* f = c->getSpriteFrameByName(name)) list.emplace_back(f);
    }
    return eng::Animate::create(eng::Animation::create(list, 1.0f / 30).get());
}

CoinFlightTarget coinBarOf(eng::Node* node) {
    // The search starts at the node itself, so a scene layer can pass itself as well as any of its
    // descendants.
    for (eng::Node* n = node; n; n = n->getParent()) {
        if (auto* layer = dynamic_cast<TvrLayer*>(n))
            return {layer->getChildByName("anim-coin"), layer->getCoinLabel()};
    }
    return {};
}

float flyCoins(eng::Node* host, const CoinFlightTarget& target, eng::Vec2 from, const std::vector<int>& values,
               const std::string& frame, float gap, std::function<void()> done) {
    if (!host || values.empty() || !target.coinIcon) {
        // Nothing to show: the balance is already paid; just bring the label up to date.
        MpbGame* game = MpbGame::getInstance();
        if (!values.empty() && target.coinLabel) {
            int sum = 0;
            for (int v : values) sum += v;
            // With no flight to spread the values over, the display takes their sum in one step.
            game->addDisplayCoins(sum);
            target.coinLabel->setString(MpbGame::getPriceGrouped(game->getDisplayCoins()));
        }
        // Runs before flyCoins returns, so callers must have their state ready before the call.
        if (done) done();
        return 0;
    }
    const eng::Vec2 start = host->convertToNodeSpace(from);
    // The AR conversion measures from the icon's anchor point, so (0, 0) is that point; both ends
    // are then in host space, where the sprites live.
    const eng::Vec2 end = host->convertToNodeSpace(target.coinIcon->convertToWorldSpaceAR(eng::Vec2(0, 0)));
    const float distance = std::hypot(end.x - start.x, end.y - start.y);
    // 35 units per frame at 30 frames a second is 1050 units a second: 2100 units take 2 seconds,
    // and distances under 210 are held at 0.2.
    const float flight = std::max(0.2f, distance / 35.0f / 30.0f);
    eng::Ptr<eng::Node> hostRef(host);
    MpbLabel* label = target.coinLabel;
    float last = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        eng::Ptr<eng::Sprite> coin = eng::Sprite::createWithSpriteFrameName(frame);
        if (!coin) coin = eng::Sprite::create();
        coin->setName("flying-coin");
        coin->setPosition(start);
        coin->setVisible(false);
        host->addChild(coin, 2000);
        const float delay = gap * float(i);
        // Sideways bulge, alternating, so the coins do not stack on one line.
        const float side = (i % 2 == 0 ? 1.0f : -1.0f) * (60.0f + 15.0f * float(i));
        eng::ccBezierConfig c;
        c.endPosition = end;
        c.controlPoint_1 = eng::Vec2(start.x + side, start.y + (end.y - start.y) * 0.25f);
        c.controlPoint_2 = eng::Vec2(end.x + side * 0.5f, start.y + (end.y - start.y) * 0.75f);
        const int value = values[i];
        // The flight time is the same for each coin and the delay grows with the index, so the
        // last value is the one that ends the show.
        const bool isLast = i + 1 == values.size();
        std::function<void()> onLand = [label, value, isLast, done] {
            MpbGame* game = MpbGame::getInstance();
            game->addDisplayCoins(value);
            if (label) label->setString(MpbGame::getPriceGrouped(game->getDisplayCoins()));
            game->playSound("sounds/spinning-wheel-coincount.mp3");
            if (isLast && done) done();
        };
        coin->runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::Show::create(),
                                               eng::BezierTo::create(flight, c), eng::CallFunc::create(onLand),
                                               eng::RemoveSelf::create()}));
        last = delay + flight;
    }
    // Five values with a gap of 0.12 and a flight of 1 second give 0.48 + 1 = 1.48.
    return last;
}

// EnjoyCoins.cpp: the enjoy-coins dialog: layout, the claim's coin flight and the close report.
#include "rewards/EnjoyCoins.h"

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/TvrLayer.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerRadialGradient.h"
#include "engine/nodes/Scale9Sprite.h"
#include "rewards/CoinFlight.h"
#include "rewards/RewardRules.h"

// Shows a dialog for coins that were already paid and lets the player claim them as an animation.
// create builds the content and returns null if that fails; show resets the claim and lines a
// strip up with the coin bar. A tap on the button runs claim, which flies the coins and then hides
// the dialog; hide reports the event to the callback after two short delays. claiming_ blocks a
// second claim from the first tap until the next show.
eng::Ptr<EnjoyCoins> EnjoyCoins::create() {
    eng::Ptr<EnjoyCoins> d(new EnjoyCoins());
    return d->initContent() ? d : nullptr;
}

bool EnjoyCoins::initContent() {
    // Comes first because panel_ and panelSize_, used by the whole layout below, belong to the
    // base dialog.
    if (!initDialog(eng::Size(636, 800))) return false;
    setName("EnjoyCoins");
    const float pw = panelSize_.width, ph = panelSize_.height;
    if (auto title = MpbLabel::create("Here are your coins!", 52, MpbLabel::TTF)) {
        title->setName("enjoy-title");
        title->enableBold();
        title->setAdditionalKerning(-1);
        title->setColor(eng::Color3B{0, 0, 0});
        title->setPosition(eng::Vec2(pw * 0.5f, ph * 0.8f));
        title->setAutoScale(pw - 80);
        panel_->addChild(title, 2);
    }
    // Behind the coins, a round window of the panel's width less 120: the turning glow and a
    // white radial gradient, clipped to the circle.
    const float diameter = pw - 120;
    auto circle = eng::DrawNode::create();
    // The stencil is drawn about (0, 0), so the window's position is the centre of the circle. A
    // panel width of 636 gives a diameter of 516.
    circle->drawSolidCircle(eng::Vec2(0, 0), diameter / 2, 0, 64, eng::Color4F{1, 1, 1, 1});
    auto window = eng::ClippingNode::create(circle.get());
    window->setName("enjoy-window");
    window->setPosition(eng::Vec2(pw * 0.5f, ph * 0.53f));
    panel_->addChild(window, 1);
    if (auto glow = eng::Sprite::createWithSpriteFrameName("glow.png")) {
        glow->setName("enjoy-glow");
        glow->setColor(eng::Color3B{255, 245, 199});
        // Sized to 1.2 times the diameter, about 619 for 516, so a square glow covers the whole
        // circle at every angle of its turn.
        glow->setScale(diameter * 1.2f / glow->getContentSize().width);
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(6, 180)));
        window->addChild(glow, 1);
    }
    if (auto shine = eng::LayerRadialGradient::create(eng::Color4B{255, 255, 255, 200}, eng::Color4B{255, 255, 255, 0},
                                                      diameter / 2, eng::Vec2(diameter / 2, diameter / 2), 0)) {
        shine->setContentSize(eng::Size(diameter, diameter));
        // Shifts the gradient by its radius so that its centre falls on the window's origin.
        shine->setPosition(eng::Vec2(-diameter / 2, -diameter / 2));
        window->addChild(shine, 2);
    }
    if (auto heap = eng::Sprite::createWithSpriteFrameName("coins_rotation.png")) {
        heap->setName("coins_rotation");
        heap->setPosition(eng::Vec2(pw * 0.5f, ph * 0.53f));
        panel_->addChild(heap, 2);
    }
    eng::Ptr<eng::Scale9Sprite> button = eng::Scale9Sprite::createWithSpriteFrameName("button1.png");
    // Title, glow and heap may be missing, but without the claim button the dialog is of no use,
    // so creation fails.
    if (!button) return false;
    button->setName("claim");
    button->setPreferredSize(eng::Size(400, 90));
    button->setColor(eng::Color3B{126, 190, 34});
    button->setScale(1.1f);
    button->setPosition(eng::Vec2(pw * 0.5f, ph * 0.2f));
    if (auto l = MpbLabel::create("Claim my Coins!", 42, MpbLabel::TTF)) {
        l->setName("claim-text");
        l->setColor(eng::Color3B{255, 255, 255});
        // Half of the preferred size of 400 by 90, which centres the text.
        l->setPosition(eng::Vec2(200, 45));
        l->setAutoScale(370);
        button->addChild(l);
    }
    panel_->addChild(button, 3);
    claimButton_ = button;
    // The claim does not dismiss at once, so it has a listener of its own.
    auto l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    // Refusing the touch during a claim or while hidden keeps the button from taking a tap it
    // could not act on.
    l->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        return isVisible() && !claiming_ && touchInsideNode(e->getCurrentTarget(), t->getLocation());
    };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) {
        // The finger must also lift inside the button, so sliding off it cancels the claim.
        if (touchInsideNode(e->getCurrentTarget(), t->getLocation())) claim();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, button.get());

    // A strip across the coin bar: a tap there closes the dialog as a tap on the dimming does.
    coinBarStrip_ = eng::Node::create();
    coinBarStrip_->setName("enjoy-coin-strip");
    coinBarStrip_->setContentSize(eng::Size(visibleSize_.width, 100));
    coinBarStrip_->setAnchorPoint(eng::Vec2(0, 0.5f));
    // Parked far below the screen until show finds the coin button to align it with.
    coinBarStrip_->setPosition(eng::Vec2(0, -1000));
    addChild(coinBarStrip_, 3);
    addButton(coinBarStrip_, nullptr, 0, false);
    return true;
}

void EnjoyCoins::show(bool animated) {
    // Lets the same dialog be claimed again when it is shown another time.
    claiming_ = false;
    eng::Node* scene = getParent();
    // When the parent has no coin button, the strip stays where it was.
    if (eng::Node* btn = scene ? scene->getChildByName("btn-coin") : nullptr)
        coinBarStrip_->setPosition(eng::Vec2(0, btn->getPositionY()));
    ModalDialog::show(animated);
    if (animated) {
        // Must follow the base show: it stops the actions running on the dimming and fades it to
        // 160 instead.
        dim_->stopAllActions();
        dim_->runAction(eng::FadeTo::create(0.22f, 160));
    }
}

void EnjoyCoins::claim() {
    if (claiming_ || !isVisible()) return;
    // Set before the flight because flyCoins may call its callback at once.
    claiming_ = true;
    // The coins were paid when the video's reward arrived; this only shows them landing.
    const int u = std::max(0, game_->getVideoRewardAmount());
    // The amount has been read above, so it can be reset here; a negative reading was raised to 0
    // there, which keeps the display from starting above the real balance.
    game_->setRewardCoinForVideoAd(-1);
    // With a balance of 250 and a reward of 50 the bar starts at 200 and climbs back as the coins
    // land.
    game_->setDisplayCoins(game_->getCoins() - u);
    // The same point of the panel as the coin heap, so the coins seem to leave it.
    const eng::Vec2 from = panel_->convertToWorldSpace(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height * 0.53f));
    flyCoins(this, coinBarOf(getParent()), from, RewardRules::evenFlight(u, 5), "slot_coin.png", 0.12f, [this] {
        // Ends the display hold before hiding, so the bar shows the real balance from here on.
        game_->setDisplayCoins(-1);
        hide(CLOSED);
    });
}

void EnjoyCoins::hide(int eventValue) {
    // A dialog that is already hidden reports nothing, so the callback does not run again for it.
    if (!isVisible()) return;
    ModalDialog::hide();
    // The room scenes keep their side menu shut; elsewhere it comes back with the scene.
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    // Falls back to -1 when no scene is running; 11 is the tag of ChestRoomScene, which must keep
    // its menu shut.
    const int tag = running ? running->getTag() : -1;
    if (auto* layer = dynamic_cast<TvrLayer*>(getParent()))
        if (layer->getSlideMenu() && tag != 9 && tag != 11) layer->getSlideMenu()->setEnabled(true, true);
    // This wait of 0.2 seconds and the 0.1 in buttonEvent put the callback about 0.3 seconds after
    // the call. Both run as actions of this node, so it has to stay in the scene until then.
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, eventValue] {
                                         buttonEvent(eventValue);
                                     })}));
}

void EnjoyCoins::buttonEvent(int eventValue) {
    runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), eng::CallFunc::create([this, eventValue] {
                                         // The callback is optional, and it is looked up when the
                                         // delay ends, so one replaced in the meantime is the one
                                         // that runs.
                                         if (callback_) callback_(static_cast<EventType>(eventValue));
                                     })}));
}

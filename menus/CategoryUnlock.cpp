// CategoryUnlock.cpp: title, description, icon and price of a locked category; the choice goes
// back to the owner 0.2 s after the dialog has closed.
#include "menus/CategoryUnlock.h"

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "menus/MenuArt.h"

namespace {
// Builds the offer once with empty texts and refills it for each category that show is given. A
// tap on the button compares coins with price, hide closes with the matching sound, and
// buttonEvent then reports to the owner's callback. The category id has no field of its own: it
// travels as the name of the icon node. No coins are taken here; the owner acts on the event.
constexpr const char* kUnlockSound = "sounds/CrossWord_Unlock.mp3";
}

eng::Ptr<CategoryUnlock> CategoryUnlock::createDialog(Callback cb) {
    eng::Ptr<CategoryUnlock> d(new CategoryUnlock());
    return d->initOptions(std::move(cb)) ? d : nullptr;
}

// A balance equal to the price is enough: 100 coins at a price of 100 unlock, 99 do not.
CategoryUnlock::EventType CategoryUnlock::unlockDecision(int coins, int price) {
    return coins < price ? EventType::NOT_ENOUGH_COINS : EventType::UNLOCK_WITH_COINS;
}

bool CategoryUnlock::initOptions(Callback cb) {
    if (!initDialog(eng::Size(kWidth, kHeight))) return false;
    setName("category-unlock");
    callback_ = std::move(cb);
    close_->setSpriteFrame(std::string("dialog-close-btn-18.png"));
    close_->setPosition(eng::Vec2(kWidth - 80, kHeight - 70));

    // Left empty for show to fill in; the label may be null, hence the tests here and there.
    title_ = menu_art::label("", 64, eng::Color3B{0, 0, 0});
    if (title_) {
        title_->setPosition(eng::Vec2(0.5f * kWidth, 0.86f * kHeight));
        panel_->addChild(title_, 2);
    }
    desc_ = menu_art::ttf("", "fonts/MuseoSansRounded-900.ttf", 32, eng::Color3B{0, 0, 0});
    if (desc_) {
        desc_->setAlignment(eng::TextHAlignment::CENTER);
        desc_->setLineSpacing(-6);
        desc_->setMaxLineWidth(500);
        desc_->setPosition(eng::Vec2(0.5f * kWidth, 0.48f * kHeight));
        panel_->addChild(desc_, 2);
    }

    button_ = menu_art::sprite("button2.png");
    button_->setName("btn-unlock");
    button_->setPosition(eng::Vec2(0.5f * kWidth, 0.34f * kHeight));
    button_->setColor(eng::Color3B{126, 190, 34});
    button_->setScale(0.95f);
    panel_->addChild(button_, 2);
    // Children sit in the button's own coordinates, so its unscaled height is the right one; the
    // 0.95 scale then shrinks them along with it.
    const float mid = button_->getContentSize().height / 2;
    if (auto t = menu_art::label("Unlock", 42, eng::Color3B::white())) {
        t->setAnchorPoint(eng::Vec2(0, 0.5f));
        t->setPosition(eng::Vec2(56, mid));
        button_->addChild(t);
    }
    auto coin = menu_art::sprite("coin.png");
    coin->setPosition(eng::Vec2(273, mid));
    button_->addChild(coin);
    cost_ = menu_art::label("", 34, eng::Color3B::white());
    if (cost_) {
        cost_->setName("cost");
        cost_->setAnchorPoint(eng::Vec2(0, 0.5f));
        cost_->setPosition(eng::Vec2(321, mid));
        button_->addChild(cost_);
    }
    addEvents();
    return true;
}

void CategoryUnlock::addEvents() {
    menu_art::addDialogTap(this, button_.get(), [this] {
        // Price and balance are read at the tap, not kept from show, so coins gained while the
        // dialog is open count.
        const int price = FirebaseManager::getInstance()->getGameParamInt("category_price");
        hide(unlockDecision(MpbGame::getInstance()->getCoins(), price));
    });
}

void CategoryUnlock::loadIcon(const std::string& id) {
    // Without this, a second show would leave the previous category's icon under the new one.
    if (icon_) icon_->removeFromParent();
    float f = 1.0f;
    icon_ = menu_art::categoryIcon(id, f);
    // The name must stay the bare id, because buttonEvent hands it to the owner as the chosen
    // category.
    icon_->setName(id);
    icon_->setPosition(eng::Vec2(0.5f * kWidth, 0.7f * kHeight));
    icon_->setColor(eng::Color3B{126, 190, 34});
    icon_->setScale(2.5f * f);
    panel_->addChild(icon_, 2);
}

void CategoryUnlock::show(const std::string& id) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    loadIcon(id);
    if (title_) {
        // Back to full size first, so that shrinking done for an earlier long title does not carry
        // over; the limit is 0.85 * 636, about 540.
        title_->setScale(1.0f);
        title_->setString(ph->getCategoryTitle(id));
        title_->setAutoScale(0.85f * kWidth);
    }
    if (desc_) desc_->setString(ph->getCategoryDescription(id));
    if (cost_) cost_->setString(std::to_string(FirebaseManager::getInstance()->getGameParamInt("category_price")));
    ModalDialog::show(true);
}

void CategoryUnlock::hide(EventType event) {
    // Keeps a call on an already hidden dialog from sending the owner another event.
    if (!isVisible()) return;
    // A paid unlock sounds "Unlock" in place of the close sound, not on top of it.
    hideWithSound(event == EventType::UNLOCK_WITH_COINS ? kUnlockSound : kCloseSound);
    // The event is captured by value, since the callback runs after this method has returned.
    runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([this, event] { buttonEvent(event); })}));
}

void CategoryUnlock::buttonEvent(EventType event) {
    if (callback_) callback_(event, icon_ ? icon_->getName() : std::string());
}

// TodayReward.cpp: the daily reward dialog, laid out afresh each time it opens.
#include "rewards/TodayReward.h"

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/core/Director.h"
#include "rewards/RetentionHelper.h"
#include "rewards/RewardRules.h"
#include "rewards/SlotMachineScene.h"

namespace {
// Builds the daily reward dialog in two stages. create() sets up the fixed parts once: title,
// close button, roll button and an empty content node. Each show() then has layout() refill that
// node for the current day, reading from RetentionHelper what each day paid. The roll button leads
// to roll(), which pushes the slot machine scene for a day that has not paid yet. text() is the
// shared label maker; a null font keeps the label's default, and its callers skip a label that
// comes back null.
eng::Ptr<MpbLabel> text(const std::string& s, float size, const char* font, eng::Color3B colour) {
    eng::Ptr<MpbLabel> l = MpbLabel::create(s, size, MpbLabel::TTF);
    if (!l) return nullptr;
    if (font) {
        eng::TTFConfig c = l->getTTFConfig();
        c.fontFilePath = font;
        l->setTTFConfig(c);
    }
    l->setColor(colour);
    return l;
}
}  // namespace

eng::Ptr<TodayReward> TodayReward::create() {
    // The dialog is handed out only if initContent() succeeds, so callers have to expect null.
    eng::Ptr<TodayReward> d(new TodayReward());
    return d->initContent() ? d : nullptr;
}

bool TodayReward::initContent() {
    if (!initDialog(eng::Size(636, 870))) return false;
    setName("TodayReward");
    close_->setSpriteFrame("dialog-close-btn-18.png");
    if (auto title = text("Today's Reward", 60, nullptr, eng::Color3B{0, 0, 0})) {
        title->setName("today-title");
        title->setPosition(eng::Vec2(panelSize_.width * 0.5f, panelSize_.height * 0.85f));
        panel_->addChild(title, 2);
    }
    // Holds what changes with the day. The title and the roll button sit on panel_ instead, so
    // clearing this node in layout() leaves them in place.
    content_ = eng::Node::create();
    content_->setName("today-content");
    content_->setContentSize(panelSize_);
    panel_->addChild(content_, 2);
    rollButton_ = eng::Sprite::createWithSpriteFrameName("roll_for_coins_btn.png");
    // An empty sprite stands in for a missing frame, because the lines below and layout() use
    // rollButton_ without a null check.
    if (!rollButton_) rollButton_ = eng::Sprite::create();
    rollButton_->setName("roll_for_coins");
    panel_->addChild(rollButton_, 3);
    addButton(rollButton_, [this] { roll(); }, 0.1f, false);
    return true;
}

void TodayReward::layout(int day) {
    shownDay_ = day;
    // Old tiles go first; otherwise each further show() would stack another set on top.
    content_->removeAllChildren();
    const RewardRules::DailyLayout l = RewardRules::dailyLayout(day);
    const float pw = panelSize_.width, ph = panelSize_.height;
    if (auto coin = eng::Sprite::createWithSpriteFrameName(l.coinFrame)) {
        coin->setName("today-coin");
        coin->setPosition(eng::Vec2(pw * 0.5f, ph * 0.65f));
        coin->setScale(3);
        content_->addChild(coin);
    }
    if (auto t = text("Come back tomorrow\nto get more coins!", 28, nullptr, eng::Color3B{0, 0, 0})) {
        t->setName("today-text");
        t->setAlignment(eng::TextHAlignment::CENTER);
        t->setPosition(eng::Vec2(pw * 0.5f, ph * l.textY));
        content_->addChild(t);
    }
    rollButton_->setPosition(eng::Vec2(pw * 0.5f, ph * l.buttonY));
    RetentionHelper* r = RetentionHelper::getInstance();
    for (const RewardRules::DayTile& tile : l.tiles) {
        // An amount above zero marks the day as paid: it picks the completed frame, the green name
        // and the amount won. At zero the tile shows its own coin picture instead.
        const int won = r->getRewardGot(tile.day);
        auto box = eng::Sprite::createWithSpriteFrameName(won > 0 ? "day_compl_round_rect.png" : "day_round_rect.png");
        if (!box) continue;
        box->setName("day-tile");
        box->setTag(tile.day);
        box->setPosition(eng::Vec2(tile.x, ph * 0.18f));
        content_->addChild(box);
        const char* face = "fonts/MuseoSansRounded-1000.ttf";
        if (auto name = text("DAY " + std::to_string(tile.day), 16, face,
                             won > 0 ? eng::Color3B{126, 190, 34} : eng::Color3B{77, 77, 77})) {
            name->setName("day-name");
            name->setPosition(eng::Vec2(48, 108));
            box->addChild(name);
        }
        if (won > 0) {
            if (auto amount = text(std::to_string(won), 24, face, eng::Color3B{35, 35, 35})) {
                amount->setName("day-won");
                amount->setAnchorPoint(eng::Vec2(0, 0.5f));
                amount->setPosition(eng::Vec2(45, 16.5f));
                box->addChild(amount);
            }
            if (auto coin = eng::Sprite::createWithSpriteFrameName("coin.png")) {
                coin->setScale(0.6f);
                coin->setPosition(eng::Vec2(30, 16.5f));
                box->addChild(coin);
            }
        } else if (auto coin = eng::Sprite::createWithSpriteFrameName(tile.coinFrame)) {
            coin->setName("day-coin");
            coin->setPosition(eng::Vec2(48, 52));
            box->addChild(coin);
        }
    }
}

void TodayReward::show(bool animated) {
    // Laid out before the base class shows the dialog, so a day change since the last opening is
    // picked up.
    layout(RetentionHelper::getInstance()->getDay());
    ModalDialog::show(animated);
}

void TodayReward::roll() {
    RetentionHelper* r = RetentionHelper::getInstance();
    // Read afresh rather than taken from shownDay_, so the day paid does not depend on when the
    // dialog was laid out.
    const int day = r->getDay();
    // A day pays once: a dialog left open past its reward (or opened from the coin bar after it)
    // only closes.
    if (r->getRewardGot(day) > 0) return;
    // The second roll is offered from day 31 on; day 30 still gets a single one. If no scene is
    // made, nothing is pushed and the dialog stays as it is.
    if (eng::Ptr<eng::Scene> s = SlotMachineScene::createScene(r->getRewardMatrix(day), day > 30, day))
        eng::Director::getInstance()->pushScene(s.get());
}

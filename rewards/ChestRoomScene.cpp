// ChestRoomScene.cpp: building the room, opening and paying a chest, the "Open 3 more Chests?"
// choice with its video, and leaving once.
#include "rewards/ChestRoomScene.h"

#include <algorithm>
#include <cstdlib>

#include "app/FirebaseManager.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "app/SceneHooks.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "platform/PlatformBridge.h"
#include "rewards/CoinFlight.h"
#include "rewards/RewardRules.h"
#include "sync/SyncHelper.h"

namespace {
// Runs a visit to a room of nine chests: three are opened, a video can allow three more, and the
// room is left once. Touches go through onTouch to onClickButton, which picks the action by node
// name; a chest tap draws a reward, and showCoinRewardAnim pays it and flies the coins. The
// landing callback reopens input or, after each third chest, calls showButtons for the choice.
// Four flags gate the flow: chestInput_ during a flight, chestsAllowed_ during the choice,
// videoRequested_ for an expected reward and leaving_ once the exit has begun.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";

// Falls back to an empty sprite when the frame is missing, so callers can name, measure and place
// the result without a null check.
eng::Ptr<eng::Sprite> frameSprite(const char* name) {
    eng::Ptr<eng::Sprite> s = eng::Sprite::createWithSpriteFrameName(name);
    return s ? s : eng::Sprite::create();
}
}  // namespace

eng::Ptr<eng::Scene> ChestRoomScene::createScene(bool fromDailyQuiz) {
    eng::Ptr<ChestRoomScene> layer = create(fromDailyQuiz);
    if (!layer) return nullptr;
    // The tag matters outside this class: EnjoyCoins::hide compares the running scene's tag with
    // 11 to leave the side menu shut here.
    return makeTaggedScene(layer.get(), kSceneTag);
}

eng::Ptr<ChestRoomScene> ChestRoomScene::create(bool fromDailyQuiz) {
    eng::Ptr<ChestRoomScene> s(new ChestRoomScene());
    return s->initWith(fromDailyQuiz) ? s : nullptr;
}

// Lays the room out from the top down, each item placed from the bottom edge of the one above:
// close button, title, best reward, chests, label. The close button sits on the layer itself, the
// rest in the scaled content_ node.
bool ChestRoomScene::initWith(bool fromDailyQuiz) {
    if (!TvrLayer::initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    fromDailyQuiz_ = fromDailyQuiz;
    // Drawn once for the visit, because the banner promises this figure and each later chest draw
    // is handed the same one.
    bestReward_ = RewardRules::bestReward(RewardRules::sharedStream());
    // The room keeps the side menu shut for the whole visit.
    if (slideMenu_) slideMenu_->setEnabled(false, false);
    const int type = game->getScreenType();
    const bool small = type == 0 || type == 1;
    contentScale_ = type == 0 ? 0.8f : type == 1 ? 0.9f : 1.0f;
    const float d = small ? 0.3f : 1.0f;
    const float w = visibleWidth, h = visibleHeight;

    closeButton = frameSprite("x-button-0.png");
    closeButton->setName("close-button");
    closeButton->setAnchorPoint(eng::Vec2(0, 0.5f));
    closeButton->setPosition(eng::Vec2(5, h - topBarHeight * coinBarCenterFactor));
    addChild(closeButton, kZBarBackground);

    content_ = eng::Node::create();
    content_->setName("chest-content");
    content_->setContentSize(eng::Size(w, h));
    // The middle anchor makes the scale work about the screen's centre, which the toContent
    // conversion below relies on.
    content_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    content_->setPosition(eng::Vec2(w / 2, h / 2));
    content_->setScale(contentScale_);
    addChild(content_, 1);
    // Screen y to the content layer's own y (it is scaled about the screen's middle).
    auto toContent = [&](float y) { return h / 2 + (y - h / 2) / contentScale_; };

    const float closeBottom = closeButton->getPositionY() - closeButton->getContentSize().height / 2;
    auto title = frameSprite("chest_room.png");
    title->setName("chest_room");
    // The button's edge is in layer space and must be converted. With a height of 960 and a scale
    // of 0.8, y 880 becomes 480 + 400 / 0.8 = 980 in content_.
    const float titleTop = toContent(closeBottom) - 80 * d;
    title->setPosition(eng::Vec2(w / 2, titleTop - title->getContentSize().height / 2));
    content_->addChild(title, 1);

    auto best = frameSprite("chest_best_reward.png");
    best->setName("chest_best_reward");
    const float bestTop = titleTop - title->getContentSize().height - 10 * d;
    best->setPosition(eng::Vec2(w / 2, bestTop - best->getContentSize().height / 2));
    content_->addChild(best, 1);
    if (auto l = MpbLabel::create("BEST REWARD: " + std::to_string(bestReward_), 26, MpbLabel::TTF)) {
        l->setName("best-reward");
        l->enableOutline(eng::Color4B{0, 0, 0, 255}, 2);
        l->setPosition(eng::Vec2(best->getContentSize().width / 2, best->getContentSize().height / 2));
        best->addChild(l, 1);
    }
    const float bestBottom = bestTop - best->getContentSize().height;

    for (int i = 0; i < 9; ++i) {
        auto chest = frameSprite("chest.png");
        chest->setName("chest");
        // The tag, 0 to 8, is the chest's identity: opened_ stores it to tell which chests are
        // spent.
        chest->setTag(i);
        // Three columns at x 160, 320 and 480, with rows 136 apart. Chest 5 has column 2 and row
        // 1, so it sits at x 480 and 244 below the banner.
        chest->setPosition(eng::Vec2(160.0f + 160.0f * float(i % 3), bestBottom - 108 - 136 * float(i / 3)));
        chest->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.02f, 1.05f), eng::ScaleTo::create(0.3f, 1, 1)})));
        content_->addChild(chest, 1);
    }

    // The last chest row is centred 380 below the banner, so the label comes 104 under it, or 88
    // on the small screen types.
    labelY_ = bestBottom - 484 + (small ? 16 : 0);
    label_ = MpbLabel::create("Choose 3 Chests", 30, MpbLabel::TTF);
    if (label_) {
        label_->setName("lbl");
        label_->setPosition(eng::Vec2(w / 2, labelY_));
        content_->addChild(label_, 1);
    }
    inputEnabled = true;
    return true;
}

void ChestRoomScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(closeButton);
    for (eng::Node* c : content_->getChildren())
        if (c->getName() == "chest") addTouch(c);
    // The flag keeps a second entry from adding another listener, which would call onVideoReward
    // twice for one event.
    if (!videoListener_) {
        videoListener_ = true;
        auto l = eng::EventListenerCustom::create(WATCH_VIDEO_REWARD_NOTIFICATION,
                                                  [this](eng::EventCustom*) { onVideoReward(); });
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    }
}

void ChestRoomScene::onExit() {
    // Leaving in the middle of a flight would otherwise keep the lowered figure on display,
    // although the coins are already paid.
    game->setDisplayCoins(-1);
    TvrLayer::onExit();
}

void ChestRoomScene::onTouch(eng::Node* node) {
    if (node == closeButton.get()) {
        onBackButtonPressed();
        return;
    }
    onClickButton(node);
}

void ChestRoomScene::onClickButton(eng::Node* sender) {
    if (!sender || leaving_) return;
    const std::string& name = sender->getName();
    if (name == "chest") {
        // Chest taps are dropped while coins fly and while the choice is showing.
        if (!chestInput_ || !chestsAllowed_) return;
        const int tag = sender->getTag();
        // Opened chests stay touch targets, so a repeated tap on one has to be turned away here.
        if (std::find(opened_.begin(), opened_.end(), tag) != opened_.end()) return;
        game->playSound(kClick);
        // The first argument is the number of chests opened before this one, 0 for the first, so
        // the draw must come before the push below.
        const RewardRules::ChestDraw draw =
            RewardRules::chestReward(int(opened_.size()), bestGiven_, bestReward_, RewardRules::sharedStream());
        if (draw.best) bestGiven_ = true;
        // Recorded before the animation starts, since its landing callback counts opened_ and
        // flyCoins can run that callback at once.
        opened_.push_back(tag);
        paid_.push_back(draw.coins);
        showCoinRewardAnim(static_cast<eng::Sprite*>(sender), draw.coins);
    } else if (name == "watch_ad") {
        // One video for each offer: the button takes its first tap only.
        if (videoRequested_ || chestsAllowed_) return;
        // Set before the video is requested, because onVideoReward ignores a reward that arrives
        // while this is false.
        videoRequested_ = true;
        game->playSound(kClick);
        // The endless pulse would overwrite the scale set on the next line if it kept running.
        sender->stopAllActions();
        sender->setScale(1);
        sender->setOpacity(120);
        PCWatchVideoAd(WATCH_VIDEO_FOR_CHEST_ROOM);
    } else if (name == "close") {
        game->playSound(kClick);
        showPrevSceneWithXAnim();
    }
}

void ChestRoomScene::showCoinRewardAnim(eng::Sprite* chest, int coins) {
    // The chest is decided and paid before anything moves; taps wait until its coins land.
    chestInput_ = false;
    game->addCoins(coins, false);
    FirebaseManager::getInstance()->earnCoins(coins, false);
    SyncHelper::getInstance()->updateCoins(coins);
    // Shows the balance from before the payment; each landing then adds its share. A balance of
    // 525 after a reward of 25 starts at 500.
    game->setDisplayCoins(game->getCoins() - coins);

    // Ends the idle pulse so that the open chest rests at its plain size.
    chest->stopAllActions();
    chest->setScale(1);
    chest->setSpriteFrame("chest_open.png");
    const eng::Size cs = chest->getContentSize();
    auto pile = frameSprite("chest_coin.png");
    pile->setName("chest_coin");
    pile->setPosition(eng::Vec2(cs.width / 2, cs.height / 2));
    chest->addChild(pile, 1);
    if (auto l = MpbLabel::create(std::to_string(coins), 32, MpbLabel::TTF)) {
        l->setName("chest-amount");
        l->enableOutline(eng::Color4B{0, 0, 0, 255}, 2);
        l->setPosition(eng::Vec2(pile->getContentSize().width / 2, pile->getContentSize().height / 10));
        pile->addChild(l, 1);
    }
    if (auto confetti = eng::ParticleSystem::create("particles/Slot Select Confetti.plist")) {
        confetti->setName("confetti");
        confetti->setScale(0.5f);
        // The confetti is a sibling of the chest in content_, so the chest's position serves
        // without conversion.
        confetti->setPosition(chest->getPosition());
        confetti->setAutoRemoveOnFinish(true);
        content_->addChild(confetti, 5);
    }
    // The conversion to world space takes in the scale of content_, while the coins fly in the
    // unscaled layer.
    const eng::Vec2 from = chest->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
    flyCoins(this, coinBarOf(this), from, RewardRules::chestFlight(coins), "slot_coin.png", 0.1f, [this] {
        game->setDisplayCoins(-1);
        const size_t n = opened_.size();
        // opened_ already includes this chest, so the third, sixth and ninth each end a round. At
        // nine, showButtons leaves the room instead of offering more.
        if (n == 3 || n == 6 || n == 9) {
            chestsAllowed_ = false;
            showButtons(0);
        }
        // Restored after chestsAllowed_ is settled; when a round has just ended, that flag still
        // holds the chests shut.
        chestInput_ = true;
    });
}

// Builds one button of the choice and registers it for touch. The name is also the key
// onClickButton matches and onVideoReward uses to find the button again. Returns null when the
// button frame is missing.
eng::Node* ChestRoomScene::addChoiceButton(const char* name, const char* text, float fontSize, eng::Color3B tint, float y) {
    eng::Ptr<eng::Scale9Sprite> b = eng::Scale9Sprite::createWithSpriteFrameName("slot_btn.png");
    if (!b) return nullptr;
    b->setName(name);
    b->setPreferredSize(eng::Size(330, 76));
    b->setColor(tint);
    b->setPosition(eng::Vec2(visibleWidth / 2, y));
    if (auto l = MpbLabel::create(text, fontSize, MpbLabel::TTF)) {
        l->setName(std::string(name) + "-text");
        // Half of the preferred size of 330 by 76, which centres the text.
        l->setPosition(eng::Vec2(165, 38));
        b->addChild(l);
    }
    content_->addChild(b, 2);
    addTouch(b);
    return b.get();
}

void ChestRoomScene::removeButton(eng::Node* b) {
    // The base keeps its touch targets by address: a later button may reuse this one's.
    touchTargets_.erase(std::remove(touchTargets_.begin(), touchTargets_.end(), b), touchTargets_.end());
    // The parent's reference may be the last one, so b must not be used after this line.
    b->removeFromParent();
}

void ChestRoomScene::showButtons(float) {
    if (opened_.size() >= 9) {
        showPrevSceneWithXAnim();
        return;
    }
    if (label_) label_->setString("Open 3 more Chests?");
    // Reads the label's present position, not labelY_, because a video reward moves the label down
    // by 20 and the buttons have to follow it.
    const float at = label_ ? label_->getPositionY() : labelY_;
    const bool small = game->getScreenType() == 0 || game->getScreenType() == 1;
    if (eng::Node* w = addChoiceButton("watch_ad", "WATCH VIDEO AD", 30, eng::Color3B{126, 190, 34}, at - 60))
        w->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(0.6f, 1.2f), eng::ScaleTo::create(0.5333f, 1.0f)})));
    addChoiceButton("close", "LOSE CHESTS", 19, eng::Color3B{4, 14, 22}, at - (small ? 129.6f : 156.0f));
}

void ChestRoomScene::onVideoReward() {
    // Only the video this room asked for, once, while the choice is showing.
    if (leaving_ || !videoRequested_ || chestsAllowed_ || game->getWatchVideoFor() != WATCH_VIDEO_FOR_CHEST_ROOM) return;
    // Cleared so that the next offer, after six chests, can ask for a video of its own.
    videoRequested_ = false;
    // Besides opening the chests, this makes onClickButton ignore the video button until the
    // scheduled removal has run.
    chestsAllowed_ = true;
    // The buttons may be inside their own touch handler: remove them after it unwinds.
    scheduleOnce(
        [this](float) {
            for (const char* n : {"watch_ad", "close"})
                if (eng::Node* b = content_->getChildByName(n)) removeButton(b);
        },
        0, "chest-choice-gone");
    if (label_) {
        label_->setString("Choose 3 Chests");
        // Measured from the stored base, so a second reward leaves the label 20 below it and not
        // 40.
        label_->setPositionY(labelY_ - 20);
    }
}

void ChestRoomScene::onBackButtonPressed() {
    // Tested before the sound, so repeated taps during the exit stay silent.
    if (leaving_) return;
    game->playSound(kClick);
    showPrevSceneWithXAnim();
}

void ChestRoomScene::showPrevSceneWithXAnim() {
    // Leaving happens once: a second close or back key must not pop the scene below.
    if (leaving_) return;
    leaving_ = true;
    if (closeButton) closeButton->runAction(closeButtonAnimation());
    // Eight frames of 1/30 second, the length of closeButtonAnimation when all its frames are
    // loaded, so the turn finishes before the scene changes.
    scheduleOnce([this](float dt) { showPrevScene(dt); }, 8.0f / 30, "chest-leave");
}

void ChestRoomScene::showPrevScene(float) {
    eng::Director* d = eng::Director::getInstance();
    if (!fromDailyQuiz_) {
        // Without a scene underneath there is nothing to return to, so the lobby is requested
        // instead.
        if (d->getSceneCount() > 1)
            d->popScene();
        else
            SceneHooks::get().requestLobby("");
        return;
    }
    // The room was pushed over the finished daily quiz: take both off and open the calendar of
    // that quiz's month, so the stack does not grow with every visit.
    const std::string& id = PuzzleHelper::getInstance()->getDailyQuizId();
    // The id starts with four characters of year and two of month. A shorter id gives -1 for the
    // part it lacks: five characters still yield a year but no month.
    const int year = id.size() >= 4 ? std::atoi(id.substr(0, 4).c_str()) : -1;
    const int month = id.size() >= 6 ? std::atoi(id.substr(4, 2).c_str()) : -1;
    // The room goes first, so that the calendar request acts on the quiz beneath it.
    if (d->getSceneCount() > 1) d->popScene();
    if (SceneHooks::get().replaceWithDailyQuiz)
        SceneHooks::get().requestDailyQuiz(year, month);
    else
        SceneHooks::get().requestLobby("");
}

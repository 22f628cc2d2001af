// GameLayerHints.cpp: the question screen's three hint buttons: paying, applying and animating
// a hint, reporting it, the video shine and the hint tutorial.
#include <algorithm>
#include <cmath>

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Animate.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Random.h"
#include "engine/core/Touch.h"
#include "engine/render/SpriteFrameCache.h"
#include "play/GameLayer.h"
#include "play/GridScene.h"
#include "play/HintRules.h"
#include "platform/PlatformBridge.h"
#include "sync/SyncHelper.h"

namespace {

// Tags of the children on each hint button. The row below tags children of the layer itself, for
// the hint tutorial.
constexpr int kTagCaption = 0, kTagBadge = 1;
constexpr int kTagTooltip = 1000, kTagOk = 1001, kTagDim = 1003, kTagBar = 1004;
constexpr float kF = 1.0f / 30.0f;
const eng::Color3B kWhite(255, 255, 255);
const eng::Color3B kUsedPurple(172, 58, 242);
const eng::Color3B kRemoveUsed(255, 192, 203);
// Index 0 is expose, 1 is remove and 2 is solve. The same index picks the position, caption,
// button, shine and HintRules kind, so these must keep one order.
const float kButtonX[3] = {110, 320, 530};
const char* const kCaptions[3] = {"Expose\na Letter", "Remove\nLetters", "Solve It"};

// Counts up or down, both ends included: 15 to 0 gives 16 frames. The end test comes after the
// frame is added, so the last frame is kept and equal ends give one frame. Names missing from the
// cache are skipped.
eng::Animate* frameRun(const char* fmt, int from, int to, float delay) {
    std::vector<eng::Ptr<eng::Ref>> frames;
    eng::SpriteFrameCache* c = eng::SpriteFrameCache::getInstance();
    const int dir = from <= to ? 1 : -1;
    for (int i = from;; i += dir) {
        char name[64];
        std::snprintf(name, sizeof name, fmt, i);
        if (eng::SpriteFrame* f = c->getSpriteFrameByName(name)) frames.emplace_back(f);
        if (i == to) break;
    }
    return eng::Animate::create(eng::Animation::create(frames, delay).get());
}

// The touch is converted to the node's own space, so the test holds whatever the scale or position
// of the node and its parents. Points on the edge count as inside.
bool inside(eng::Node* n, eng::Touch* t) {
    const eng::Vec2 p = n->convertToNodeSpace(t->getLocation());
    const eng::Size& s = n->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// Climbs the parent chain and returns null when no GridScene is above the node, so callers test
// the result before using it.
GridScene* gridOf(eng::Node* n) {
    for (eng::Node* p = n ? n->getParent() : nullptr; p; p = p->getParent())
        if (auto* g = dynamic_cast<GridScene*>(p)) return g;
    return nullptr;
}

// The price is read from the game parameters on each call. A type without a HintRules kind costs
// 0.
int costOf(int type) {
    const HintRules::Kind* k = HintRules::kind(type);
    return k ? FirebaseManager::getInstance()->getGameParamInt(k->costKey) : 0;
}

}  // namespace

// ---- the buttons ----

void GameLayer::populateHints() {
    const float y = (layout_.slotRowY + layout_.keyRow1Y) / 2;
    static const char* const kNames[3] = {"hint-expose", "hint-remove", "hint-solve"};
    for (int i = 0; i < 3; ++i) {
        eng::Ptr<eng::Sprite> b = eng::Sprite::createWithSpriteFrameName("hint-button-00.png");
        // An empty sprite stands in for missing art, so the steps below can use the node without a
        // null test.
        if (!b) b = eng::Sprite::create();
        b->setName(kNames[i]);
        b->setPosition(kButtonX[i], y);
        addChild(b.get(), 0);
        const eng::Size bs = b->getContentSize();

        eng::Ptr<eng::Sprite> shine = eng::Sprite::createWithSpriteFrameName("btnShineEffect_00.png");
        if (!shine) shine = eng::Sprite::create();
        shine->setName("shine");
        shine->setPosition(bs.width / 2, bs.height / 2);
        b->addChild(shine.get(), 1);
        hintShines_[i] = shine;

        eng::Ptr<eng::Sprite> badge = eng::Sprite::createWithSpriteFrameName("badge.png");
        if (!badge) badge = eng::Sprite::create();
        badge->setPosition(48, bs.height / 2);
        b->addChild(badge.get(), 2, kTagBadge);
        if (eng::Ptr<MpbLabel> cost = MpbLabel::create(std::to_string(costOf(i)), 23, MpbLabel::TTF)) {
            cost->setName("cost");
            cost->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
            badge->addChild(cost.get(), 1);
        }
        if (eng::Ptr<MpbLabel> caption = MpbLabel::create(kCaptions[i], 23, MpbLabel::TTF)) {
            caption->setColor(kWhite);
            if (i < 2) caption->setMpbLineSpacing(-6);
            // The one-line caption of the last button gets a higher anchor, which moves its text
            // down by 0.15 of its height compared with the centred two-line captions.
            caption->setAnchorPoint(eng::Vec2(0, i < 2 ? 0.5f : 0.65f));
            caption->setPosition(82, bs.height / 2);
            b->addChild(caption.get(), 2, kTagCaption);
        }
        hintButtons_[i] = b;

        eng::Ptr<eng::EventListenerTouchOneByOne> l = eng::EventListenerTouchOneByOne::create();
        // Swallowing applies only to touches that hintTouchBegan accepts. A refused touch goes on
        // to other listeners.
        l->setSwallowTouches(true);
        eng::Sprite* raw = b.get();
        l->onTouchBegan = [this, raw](eng::Touch* t, eng::Event*) { return hintTouchBegan(raw, t); };
        l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { handleTouch(t, e); };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l.get(), raw);
    }
}

// Turns a button into the hint type used all through this code. handleTouch and
// onTouchHintWithAnim both stop on -1.
int GameLayer::hintTypeOf(eng::Sprite* button) const {
    for (int i = 0; i < 3; ++i)
        if (hintButtons_[i].get() == button) return i;
    return -1;
}

bool GameLayer::hintTouchBegan(eng::Sprite* button, eng::Touch* t) {
    // A hint dialog that is up (or closing on a choice) owns the screen.
    if (GridScene* grid = gridOf(this))
        if (Hint* h = grid->getHintDialog(); h && h->isBusy()) return false;
    // Tutorial step 0 keeps the hint buttons closed to touches, and so does any moment when game
    // play is off, such as the entry animation or a running hint.
    return isVisible() && button->isVisible() && game_->getGamePlay() && tutorialStep_ != 0 && inside(button, t);
}

// Sets the state showHintButtons animates from: first button frame, badge and caption at scale 0.
// Tutorial nodes are dropped without advancing tutorialStep_, unlike in removeHintTutorialData.
void GameLayer::resetHintButtons() {
    for (auto& n : hintTutorialNodes_) n->removeFromParent();
    hintTutorialNodes_.clear();
    hintTutorialOk_ = nullptr;
    for (auto& b : hintButtons_) {
        if (!b) continue;
        b->stopAllActions();
        b->setLocalZOrder(0);
        b->setSpriteFrame(std::string("hint-button-00.png"));
        b->setColor(kWhite);
        b->setScale(1);
        for (int tag : {kTagCaption, kTagBadge})
            if (eng::Node* n = b->getChildByTag(tag)) {
                n->stopAllActions();
                n->setColor(kWhite);
                n->setOpacity(128);
                n->setScale(0);
            }
    }
}

void GameLayer::showHintButtons(float t0) {
    // Remove first, expose 1/6 s later, solve one frame after that.
    const float at[3] = {t0 + 1.0f / 6.0f, t0, t0 + 1.0f / 6.0f + kF};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* b = hintButtons_[i].get();
        if (!b) continue;
        std::vector<eng::FiniteTimeAction*> steps = {eng::DelayTime::create(at[i]), frameRun("hint-button-%02d.png", 0, 11, kF)};
        // The used look waits for the end of the frame animation, which would otherwise replace
        // the sprite frame set here.
        if (i == 1 && removeUsed_) {
            steps.push_back(eng::CallFunc::create([b] {
                b->setSpriteFrame(std::string("hint-button.png"));
                b->setColor(kRemoveUsed);
            }));
        }
        b->runAction(eng::Sequence::create(steps));
        eng::Node* badge = b->getChildByTag(kTagBadge);
        eng::Node* caption = b->getChildByTag(kTagCaption);
        if (badge)
            badge->runAction(eng::Sequence::create(
                {eng::DelayTime::create(at[i]), eng::CallFunc::create([badge] {
                     badge->setScale(0.28f);
                     badge->setOpacity(0);
                 }),
                 eng::Spawn::create({eng::FadeIn::create(4.0f / 30.0f), eng::ScaleTo::create(11.0f / 30.0f, 1.0f)})}));
        if (caption)
            caption->runAction(eng::Sequence::create(
                {eng::DelayTime::create(at[i]), eng::CallFunc::create([caption] {
                     caption->setScale(0.28f);
                     caption->setOpacity(0);
                 }),
                 eng::Spawn::create({eng::FadeIn::create(4.0f / 30.0f),
                                     eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.1f), eng::ScaleTo::create(2.0f / 30.0f, 1.0f)})})}));
    }
    // The hint tutorial comes up with the first step's timing: one second after the slots.
    if (tutorialStep_ == 1 && !helper_->isTutorialHintShown())
        scheduleOnce([this](float dt) { showHintTutorial(dt); }, 1.0f, "showHintTutorial");
}

// The finger must be lifted inside the same button. Until the hint tutorial is marked as shown,
// the hint is applied at once; afterwards the touch only opens the dialog, and the hint arrives
// through one of the two callbacks below.
void GameLayer::handleTouch(eng::Touch* touch, eng::Event* event) {
    auto* button = dynamic_cast<eng::Sprite*>(event->getCurrentTarget());
    const int type = hintTypeOf(button);
    if (type < 0 || !inside(button, touch)) return;
    if (type == 1 && removeUsed_) return;
    if (!helper_->isTutorialHintShown()) {
        onTouchHintWithAnim(button, true);
        return;
    }
    if (GridScene* grid = gridOf(this)) grid->showHintDialog(Hint::Type(type));
}

void GameLayer::useHintByCoinsCallback(int hintType) {
    // Paid for a question that is closed or already answered: there is nothing to apply it to,
    // and nothing is charged.
    if (!isVisible() || !showing_ || answered_) return;
    if (eng::Sprite* b = getHintButton(hintType)) onTouchHintWithAnim(b, true);
}

void GameLayer::useHintbyAdsCallback() {
    // A reward for a question that is gone or already answered has nothing to apply to.
    if (!isVisible() || answered_) return;
    switch (game_->getWatchVideoFor()) {
        case WATCH_VIDEO_FOR_REMOVE_HINT: onTouchHintWithAnim(hintButtons_[1].get(), false); break;
        case WATCH_VIDEO_FOR_EXPOSE_HINT:
            // Stored per word. checkVideoAdAvailability reads it back when it decides whether the
            // button may shine.
            helper_->setAdUsedToExposeLetter(wordNum_);
            onTouchHintWithAnim(hintButtons_[0].get(), false);
            break;
        // Every purpose other than the two above counts as Solve It and also restarts the count
        // towards the free solve.
        default:
            onTouchHintWithAnim(hintButtons_[2].get(), false);
            game_->resetSolvedPuzzlesCountForFreeSolveHint();
            break;
    }
}

// The common way in for touches, coins and videos. A refused hint returns false and leaves the
// button's look as it was.
bool GameLayer::onTouchHintWithAnim(eng::Sprite* button, bool byCoins) {
    const int type = hintTypeOf(button);
    if (type < 0) return false;
    const bool done = type == 1 ? removeLetters(byCoins) : type == 0 ? exposeALetter(byCoins) : solveIt(byCoins);
    if (done) {
        button->stopAllActions();
        button->setSpriteFrame(std::string("hint-button.png"));
        button->setColor(kUsedPurple);
        struct Step {
            eng::Color3B c;
            float scale;
        };
        // Six steps of one frame each, 0.2 s in all. They end on the values of kUsedPurple at
        // scale 1, so the button keeps the colour set above.
        const Step steps[] = {{{246, 231, 255}, 1.1f}, {{231, 196, 252}, 1.1f},  {{216, 162, 250}, 1.06f},
                              {{202, 127, 247}, 1.04f}, {{187, 93, 245}, 1.02f}, {{172, 58, 242}, 1.0f}};
        std::vector<eng::FiniteTimeAction*> seq;
        for (const Step& s : steps)
            seq.push_back(eng::Spawn::create({eng::TintTo::create(kF, s.c.r, s.c.g, s.c.b), eng::ScaleTo::create(kF, s.scale)}));
        // Remove Letters then jumps to its own used colour, the one showHintButtons restores while
        // removeUsed_ is set.
        if (type == 1) seq.push_back(eng::TintTo::create(0, kRemoveUsed.r, kRemoveUsed.g, kRemoveUsed.b));
        button->runAction(eng::Sequence::create(seq));
        if (eng::Node* caption = button->getChildByTag(kTagCaption))
            caption->runAction(eng::Sequence::create(
                {eng::TintTo::create(kF, 116, 80, 61), eng::TintTo::create(kF, 190, 158, 154), eng::TintTo::create(kF, 255, 255, 255)}));
    }
    // Runs for a refused hint too, so a press on a hint button closes the tutorial either way.
    if (!helper_->isTutorialHintShown()) removeHintTutorialData();
    return done;
}

// ---- paying ----

namespace {

// The coin rule of every hint; false when refused.
bool affordable(MpbGame* game, PuzzleHelper* helper, int type, bool byCoins) {
    return !HintRules::refused(byCoins, helper->isTutorialHintShown(), game->getCoins(), costOf(type));
}

// Called only after a hint has taken effect, so an attempt that finds nothing to do costs nothing.
// It must come before hintUsed, which reports the coin balance left after paying.
void charge(MpbGame* game, PuzzleHelper* helper, int type, bool byCoins) {
    if (!HintRules::charged(byCoins, helper->isTutorialHintShown())) return;
    const int cost = costOf(type);
    game->addCoins(-cost, true);
    FirebaseManager::getInstance()->spendCoins("hint", cost);
    if (type != 2) SyncHelper::getInstance()->updateCoins(-cost);
}

}  // namespace

// ---- the three hints ----

bool GameLayer::exposeALetter(bool byCoins) {
    if (!affordable(game_, helper_, 0, byCoins)) return false;
    // Game play is off for half a second while the letter starts to move. hintTouchBegan refuses
    // touches during that time.
    runAction(eng::Sequence::create({eng::CallFunc::create([this] { game_->setGamePlay(false); }), eng::DelayTime::create(0.5f),
                                     eng::CallFunc::create([this] { game_->setGamePlay(true); })}));
    std::vector<AnswerKey*> open;
    for (auto& s : slots_)
        if (!s->isOccupied()) open.push_back(s.get());
    if (open.empty()) return false;
    // The list is known to be non-empty here, so the remainder is a valid index.
    AnswerKey* slot = open[size_t(eng::Random::lrand48() % long(open.size()))];
    Key* key = nullptr;
    for (auto& k : keys_)
        if (k->getMovedAnswerKeyPosition() == -1 && !k->getRemoved() && k->getLetter() == slot->getValue() &&
            slot->occupy(k->getLetter())) {
            key = k.get();
            break;
        }
    // This happens when the needed letter is in another slot, for instance. It returns before the
    // charge and the report.
    if (!key) return false;
    if (eng::Node* chest = slot->getChildByName("chest")) chest->removeFromParent();
    key->pauseTouches();
    // The key counts as placed from here on, before its animation has played, so other code no
    // longer finds it in the keyboard.
    key->setMovedAnswerKeyPosition(slot->getNumber());
    key->setExposed(true);
    exposeLetterWithAnim(key, slot);
    if (hintUsed_) hintUsed_(EXPOSE_LETTER, wordNum_, slot->getNumber());
    playSound("sounds/Guess_Power_ExposeLetter.mp3");
    charge(game_, helper_, 0, byCoins);
    hintUsed(1);
    // The exposed key has left the keyboard, so the highlight frames are rebuilt around the ones
    // that remain.
    if (tutorialStep_ == 0)
        scheduleOnce([this](float dt) { updateKeyHighlightFrames(dt); }, 0.1f, "updateKeyHighlightFrames");
    return true;
}

// Three timelines run side by side. The key plays its frames backwards for 16/30 s and then jumps
// to the slot instead of flying. The letter fades out first and fades in again around the jump,
// while the slot turns from white to green.
void GameLayer::exposeLetterWithAnim(Key* key, AnswerKey* slot) {
    const SlotMetrics m = slotMetrics(small_);
    // A slot pitch of 69 leaves the key at full size; a pitch of 60 gives about 0.87. solveIt uses
    // the same ratio.
    const float keyScale = m.pitch / 69.0f;
    const float size = m.size;
    MpbLabel* letter = key->getLabelLetter();
    const float base = letter->getMpbScale();
    const float bk = base * keyScale;
    const eng::Vec2 target = slot->getPosition();
    key->setBusy(true);
    key->runAction(eng::Sequence::create({frameRun("green-key-%02d.png", 15, 0, kF), eng::Place::create(target),
                                          eng::ScaleTo::create(0, keyScale)}));
    letter->stopAllActions();
    letter->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kF), eng::ScaleTo::create(0.1f, 1.1f * base),
         eng::Spawn::create({eng::ScaleTo::create(0.2f, 0.75f * base),
                             eng::Sequence::create({eng::DelayTime::create(1.0f / 15.0f), eng::FadeOut::create(2.0f / 15.0f)})}),
         eng::DelayTime::create(0.5f - kF - 0.3f),
         eng::Spawn::create({eng::FadeIn::create(11.0f / 30.0f), eng::ScaleTo::create(11.0f / 30.0f, 1.25f * bk)}),
         eng::ScaleTo::create(2.0f / 15.0f, 0.75f * bk), eng::ScaleTo::create(0.1f, 1.15f * bk), eng::ScaleTo::create(0.1f, bk),
         eng::CallFunc::create([key] { key->setBusy(false); }), eng::DelayTime::create(1.0f / 3.0f),
         eng::CallFunc::create([this] { onKeyMoved(); })}));
    slot->runAction(eng::Sequence::create({eng::DelayTime::create(kF), frameRun("white-key-%02d.png", 15, 1, 1.0f / 38.0f),
                                           frameRun("white-key-change-%02d.png", 0, 17, kF),
                                           eng::CallFunc::create([slot, size] { slot->setContentSize(eng::Size(size, size)); })}));
    if (MpbLabel* number = numberLabelAt(slot->getNumber())) {
        const bool first = slot->getNumber() == 0;
        // The number is invisible while the slot changes and returns after about 1.07 s, just
        // after the slot's frames end at about 1.03 s. The colour change of the first number falls
        // in the invisible part.
        number->runAction(eng::Sequence::create({eng::FadeOut::create(7.0f / 30.0f), eng::DelayTime::create(5.0f / 6.0f),
                                                 eng::CallFunc::create([number, first] {
                                                     if (first) number->setColor(kWhite);
                                                 }),
                                                 eng::FadeIn::create(7.0f / 30.0f)}));
    }
}

bool GameLayer::removeLetters(bool byCoins) {
    // Works once per question: a second call is refused before any coin test.
    if (removeUsed_) return false;
    if (!affordable(game_, helper_, 1, byCoins)) return false;
    // Both lists follow the order of keys_, so the indices returned by keysToRemove can be used on
    // keys_ directly.
    std::vector<std::string> letters;
    std::vector<bool> inKeyboard;
    for (auto& k : keys_) {
        letters.push_back(k->getLetter());
        inKeyboard.push_back(k->getMovedAnswerKeyPosition() == -1 && !k->getRemoved());
    }
    // Spaces do not count towards the length: "ICE TEA" has 6 letters.
    const int length = int(std::count_if(word_.begin(), word_.end(), [](char c) { return c != ' '; }));
    const std::vector<int> gone = HintRules::keysToRemove(HintRules::removeCandidates(letters, inKeyboard, word_),
                                                          HintRules::sparedKeyCount(length), eng::Random::mt());
    // With no letter to take away it reports success but charges and records nothing, and
    // removeUsed_ stays false.
    if (gone.empty()) return true;
    for (int i : gone) {
        // Set before the animation, so the key is at once out of reach for exposeALetter and
        // solveIt.
        keys_[size_t(i)]->setRemoved(true);
        removeLetterWithAnim(keys_[size_t(i)].get());
    }
    playSound("sounds/Guess_Power_RemoveLetters.mp3");
    if (hintUsed_) hintUsed_(REMOVE_LETTERS, wordNum_, 0);
    charge(game_, helper_, 1, byCoins);
    removeUsed_ = true;
    hintUsed(2);
    return true;
}

void GameLayer::removeLetterWithAnim(Key* key) {
    MpbLabel* letter = key->getLabelLetter();
    const float base = letter->getMpbScale();
    // The key hides itself after 17 frames, about 0.57 s. Its letter has shrunk away by 0.4 s, so
    // it is gone before the key.
    key->runAction(eng::Sequence::create({frameRun("green-key-disapear-%02d.png", 0, 16, kF), eng::Hide::create()}));
    letter->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.1f, 1.25f * base), eng::Spawn::create({eng::ScaleTo::create(0.3f, 0), eng::FadeOut::create(0.3f)})}));
}

// Works in two passes: the first takes every placed key back and hides all keys, the second gives
// each slot a key with its letter. Wrongly placed keys therefore cannot block a slot or hold back
// a letter.
bool GameLayer::solveIt(bool byCoins) {
    if (!affordable(game_, helper_, 2, byCoins)) return false;
    game_->setGamePlay(false);
    const SlotMetrics m = slotMetrics(small_);
    for (auto& k : keys_) {
        k->stopAllActions();
        k->setVisible(false);
        // A key caught in the middle of an animation must not stay busy, since it is now placed
        // directly.
        k->setBusy(false);
        const int at = k->getMovedAnswerKeyPosition();
        if (at < 0) continue;
        if (at < int(slots_.size())) slots_[size_t(at)]->unOccupy();
        k->setPosition(k->getInitialPoint());
        k->setScale(1);
        k->setExposed(false);
        // After this pass no key has a slot, which lets the second pass read -1 as "not used yet".
        k->setMovedAnswerKeyPosition(-1);
    }
    for (auto& s : slots_) {
        for (auto& kp : keys_) {
            Key* k = kp.get();
            // Double letters take different keys. For "EEL" the first slot takes the first E and
            // gives it position 0, so the second slot passes over it and takes the next E.
            if (k->getMovedAnswerKeyPosition() != -1 || k->getRemoved() || k->getLetter() != s->getValue()) continue;
            k->setMovedAnswerKeyPosition(s->getNumber());
            k->setPosition(s->getPosition());
            s->occupy(k->getLetter());
            if (eng::Node* chest = s->getChildByName("chest")) chest->removeFromParent();
            s->stopAllActions();
            s->setSpriteFrame(std::string("white-to-green-key-14.png"));
            s->setContentSize(eng::Size(m.size, m.size));
            k->setSpriteFrame(std::string("green-key-00.png"));
            k->setScale(m.pitch / 69.0f);
            k->changeColor(kWhite);
            MpbLabel* letter = k->getLabelLetter();
            // Also drops a pending onKeyMoved call that exposeLetterWithAnim may have queued on
            // this letter.
            letter->stopAllActions();
            letter->setVisible(true);
            letter->setOpacity(255);
            letter->setScale(letter->getMpbScale());
            // Only keys that found a slot are shown again; the rest stay hidden from the first
            // pass.
            k->setVisible(true);
            break;
        }
    }
    if (MpbLabel* first = numberLabelAt(0)) first->setColor(kWhite);
    if (hintUsed_) hintUsed_(SOLVE_IT, wordNum_, 0);
    charge(game_, helper_, 2, byCoins);
    hintUsed(3);
    // Comes after the charge and the report, so both are done before the answer is handled as
    // correct. Game play is not switched back on in this method.
    handleCorrect();
    playSound("sounds/Guess_Power_SolveQuestion.mp3");
    return true;
}

// ---- reporting ----

void GameLayer::hintUsed(int recordValue) {
    // The recorded value is the hint type plus one: 1 expose, 2 remove, 3 solve. Any value without
    // a kind leaves nothing saved or tracked.
    const HintRules::Kind* k = HintRules::kind(recordValue - 1);
    if (!k) return;
    helper_->saveUsedHint(wordNum_, recordValue);
    HintRules::Report r;
    r.category = helper_->getCategory();
    r.puzzleType = puzzleTypeName(helper_->getWordHintType(wordNum_));
    r.dailyPuzzle = HintRules::dailyPuzzleOf(r.category);
    // A daily puzzle is named by its date; any other puzzle by level, reported one higher than the
    // helper's value, and question number.
    if (r.dailyPuzzle.daily) {
        r.dayName = DailyQuizHelper::getInstance()->getDayName(r.dailyPuzzle.day, r.dailyPuzzle.month, r.dailyPuzzle.year);
    } else {
        r.levelNumber = helper_->getLevel() + 1;
        r.questionNo = HintRules::questionNumber(helper_->getWordTag(wordNum_),
                                                 helper_->getOrientation(wordNum_) == WORD_ORIENTATION_ACROSS);
    }
    r.coinBalance = game_->getCoins();
    // Copied so that the scheduled callback holds its own data, together with the copy of the
    // report, and does not depend on this call's locals.
    const HintRules::Kind kind = *k;
    scheduleOnce(
        [kind, r](float) {
            PCTrackEvent("Hint Used", HintRules::hintUsedGeneralPayload(kind, r));
            // This event is left out for daily puzzles; the other two are sent for both sorts.
            if (!r.dailyPuzzle.daily) PCTrackFirebaseEvent("hint_used", HintRules::hintUsedRemotePayload(kind, r));
            PCTrackEvent("hintUsed", HintRules::hintUsedDetailPayload(kind, r));
        },
        0, "track event");
}

void GameLayer::checkVideoAdAvailability(float when) {
    // Only calls near second 1 and second 5 count: 0.98 rounds to 1 and 5.02 to 5, while 3 is
    // ignored.
    const int w = int(std::lround(when));
    if (w != 1 && w != 5) return;
    const bool adUsed = helper_->isAdUsedToExposeLetter(wordNum_);
    const bool freeSolve = game_->isFreeSolveHintEnabled();
    for (int i = 0; i < 3; ++i) {
        const HintRules::Kind* k = HintRules::kind(i);
        if (!hintShines_[i] || !k) continue;
        // The count limits only the later call: a button that has already shone twice stays still
        // at second 5.
        if (w == 5 && shineCount_[i] >= 2) continue;
        if (!HintRules::shineAllowed(i, PCIsVideoReady(WATCH_VIDEO_FOR(k->videoPurpose)), adUsed, removeUsed_, freeSolve)) continue;
        eng::Sprite* shine = hintShines_[i].get();
        // Stops a shine still playing, so the new one starts alone. Each run has 9 frames of 0.1
        // s; the call at second 1 waits another second first.
        shine->stopAllActions();
        if (w == 1)
            shine->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), frameRun("btnShineEffect_0%d.png", 0, 8, 0.1f)}));
        else
            shine->runAction(frameRun("btnShineEffect_0%d.png", 0, 8, 0.1f));
        ++shineCount_[i];
    }
}

// ---- the hint tutorial (tutorial step 1) ----

void GameLayer::showHintTutorial(float) {
    // Checked again because the call was scheduled a second earlier, and the step or the shown
    // mark may have changed since.
    if (tutorialStep_ != 1 || helper_->isTutorialHintShown() || !hintButtons_[0]) return;
    for (auto& n : hintTutorialNodes_) n->removeFromParent();
    hintTutorialNodes_.clear();
    const float S = layout_.layerScale;
    const eng::Vec2 c(visible_.width / 2, visible_.height / 2);
    // The layer is scaled around its centre: these are the screen's edges in its own space.
    const float left = c.x - c.x / S, bottom = c.y - c.y / S;
    // Unlike the first tutorial step, this covers the whole screen. Width 640 at scale 0.8 gives
    // left = 320 - 400 = -80 and a layer width of 800.
    eng::Ptr<eng::LayerColor> dim = eng::LayerColor::create(eng::Color4B{0, 0, 0, 180}, visible_.width / S, visible_.height / S);
    dim->setPosition(left, bottom);
    addChild(dim.get(), 1005, kTagDim);
    hintTutorialNodes_.push_back(dim);

    const float buttonY = hintButtons_[0]->getPositionY();
    const float buttonH = hintButtons_[0]->getContentSize().height;
    if (eng::Ptr<eng::Scale9Sprite> bar = eng::Scale9Sprite::create("hint-button.png")) {
        bar->setPreferredSize(eng::Size(visible_.width + 20, buttonH + 15));
        bar->setColor(eng::Color3B(14, 40, 59));
        bar->setPosition(visible_.width / 2, buttonY);
        addChild(bar.get(), 1006, kTagBar);
        hintTutorialNodes_.push_back(bar);
    }
    // Lifts the buttons over the dim layer at 1005 and the bar at 1006; the tip and OK go above
    // them at 1009. removeHintTutorialData sets the buttons back to 0.
    for (auto& b : hintButtons_) b->setLocalZOrder(1007);

    eng::Ptr<eng::Sprite> tip = eng::Sprite::createWithSpriteFrameName("tool-tip-wider.png");
    if (!tip) tip = eng::Sprite::create();
    tip->setAnchorPoint(eng::Vec2(0, 0.5f));
    // Under the buttons, its tail turned up at "Expose a Letter": over the slots it would hide
    // the answer, and the dimmed keys take no touch in this step.
    const eng::Size tipSize = tip->getContentSize();
    // The tail takes 18 percent of the height, at most 26: a height of 100 gives 18, a height of
    // 200 gives 26.
    const float tail = std::min(26.0f, tipSize.height * 0.18f);
    // Leaves a gap of 4 under the button. With buttonY 400, button height 80 and tip height 100
    // the centre is at 306, so the tip's top is at 356 and the button's lower edge at 360.
    const float tipY = buttonY - buttonH / 2 - 4 - tipSize.height / 2;
    tip->setFlippedY(true);
    tip->setPosition(5, tipY);
    tip->setName("hint-tutorial-tip");
    addChild(tip.get(), 1009, kTagTooltip);
    hintTutorialNodes_.push_back(tip);
    // The middle of the bubble's body, which lies below the tail.
    const float bodyY = (tipSize.height - tail) / 2;
    if (eng::Ptr<MpbLabel> text = MpbLabel::create("Use Hints if you get stuck.", 30, MpbLabel::TTF)) {
        text->setColor(eng::Color3B(35, 35, 35));
        text->setName("hint-tutorial-text");
        text->setPosition(tipSize.width / 2, bodyY);
        // The text is centred, so this limit leaves a margin of 20 on both sides.
        text->setAutoScale(tipSize.width - 40);
        tip->addChild(text.get(), 1);
    }

    eng::Ptr<eng::Sprite> ok = eng::Sprite::createWithSpriteFrameName("tool-tip-btn.png");
    if (!ok) ok = eng::Sprite::create();
    ok->setColor(eng::Color3B(126, 190, 34));
    ok->setAnchorPoint(eng::Vec2(1, 0.5f));
    // OK is a child of the layer, not of the tip, so the body's middle is added to the tip's lower
    // edge to bring both to one height.
    ok->setPosition(visible_.width - 15, tipY - tipSize.height / 2 + bodyY);
    ok->setName("hint-tutorial-ok");
    addChild(ok.get(), 1009, kTagOk);
    if (eng::Ptr<MpbLabel> text = MpbLabel::create("OK", 32, MpbLabel::TTF)) {
        text->setColor(kWhite);
        text->setPosition(ok->getContentSize().width / 2, ok->getContentSize().height / 2);
        ok->addChild(text.get(), 1);
    }
    ok->runAction(eng::RepeatForever::create(eng::Sequence::create({eng::ScaleTo::create(0.5f, 0.95f), eng::ScaleTo::create(0.5f, 1.0f)})));
    eng::Ptr<eng::EventListenerTouchOneByOne> l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    eng::Sprite* raw = ok.get();
    l->onTouchBegan = [this, raw](eng::Touch* t, eng::Event*) {
        return isVisible() && game_->getGamePlay() && tutorialStep_ == 1 && inside(raw, t);
    };
    l->onTouchEnded = [this, raw](eng::Touch* t, eng::Event*) {
        // Lifting the finger outside OK cancels the press and the tutorial stays up.
        if (!inside(raw, t)) return;
        playSound("sounds/Guess_ButtonClick.mp3");
        // Keep this as the last step: it takes the OK button out of the layer and lets go of it,
        // so raw must not be used afterwards.
        removeHintTutorialData();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l.get(), raw);
    hintTutorialNodes_.push_back(ok);
    hintTutorialOk_ = ok;
}

void GameLayer::removeHintTutorialData() {
    // The clean-up works only while the tutorial is not yet marked as shown; calling it after the
    // mark is set would leave the overlay in place.
    if (helper_->isTutorialHintShown()) return;
    for (auto& b : hintButtons_)
        if (b) b->setLocalZOrder(0);
    for (auto& n : hintTutorialNodes_) n->removeFromParent();
    hintTutorialNodes_.clear();
    hintTutorialOk_ = nullptr;
    // Only step 1 moves on to 2. A call made during another step clears the screen but keeps the
    // step.
    if (tutorialStep_ == 1) tutorialStep_ = 2;
    // Also clears what the first tutorial step may have left: its dark layer, highlight frames and
    // raised drawing order.
    removeTutorialData();
}

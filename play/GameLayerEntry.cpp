// GameLayerEntry.cpp: the entry animation and the first step of the in-question tutorial.
#include <algorithm>
#include <random>

#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Animate.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "play/GameLayer.h"

namespace {

// Plays the numbered frames from low to high, both ends included. Names the frame cache does not
// know are skipped, which shortens the animation instead of failing. It cannot count down: with
// from above to the list stays empty. frameRun in GameLayerHints.cpp handles both directions.
eng::Animate* frames(const char* fmt, int from, int to, float delay) {
    std::vector<eng::Ptr<eng::Ref>> list;
    eng::SpriteFrameCache* c = eng::SpriteFrameCache::getInstance();
    for (int i = from; i <= to; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, fmt, i);
        if (eng::SpriteFrame* f = c->getSpriteFrameByName(name)) list.emplace_back(f);
    }
    return eng::Animate::create(eng::Animation::create(list, delay).get());
}

// Both ends are included, so n = 7 gives 0 to 7, eight values. The max keeps the upper bound from
// falling below the lower one, which the distribution forbids.
int randomThirtieths(int n) {
    std::uniform_int_distribution<int> d(0, std::max(0, n));
    return d(eng::Random::mt());
}

const int kDarkTag = 1002;

}  // namespace

void GameLayer::runEntryAnimation(float delay) {
    // The whole timeline hangs on t0, which starts 2/15 s before the requested delay but not below
    // zero: a delay of 1.0 gives about 0.87, a delay of 0.1 gives 0.
    const float t0 = std::max(0.0f, delay - 2.0f / 15.0f);
    const int n = static_cast<int>(slots_.size());
    game_->setGamePlay(false);
    showing_ = false;

    background_->stopAllActions();
    background_->setOpacity(0);
    background_->runAction(eng::Sequence::create({eng::DelayTime::create(t0), eng::FadeTo::create(0.2f, 255)}));
    clue_.runEntry(t0);
    scheduleOnce([this](float) { playSound("sounds/CrossWord_GuessTransition_In.mp3"); }, t0, "entrySound");

    for (auto& s : slots_) {
        // With 7 slots the random part is 0 to 7/30 s, so each slot appears between about 0.43 and
        // 0.67 s after t0.
        const float at = t0 + 13.0f / 30.0f + randomThirtieths(n) / 30.0f;
        s->runAction(eng::Sequence::create({eng::DelayTime::create(at), eng::Show::create(),
                                            frames("white-key-%02d.png", 1, 16, 1.0f / 30.0f)}));
    }
    for (auto& l : numberLabels_)
        l->runAction(eng::Sequence::create({eng::DelayTime::create(t0 + 0.7f), eng::Show::create()}));
    showHintButtons(t0 + 0.1f);

    // Starts at the earliest time a key can appear, so the steps below still get a usable time
    // when no key is animated.
    float latest = t0 + 1.0f / 3.0f;
    for (auto& kp : keys_) {
        Key* k = kp.get();
        if (k->getRemoved()) continue;
        k->setVisible(false);
        const float at = t0 + 1.0f / 3.0f + randomThirtieths(n) / 30.0f;
        latest = std::max(latest, at);
        MpbLabel* letter = k->getLabelLetter();
        // Taken before the animation starts, so the pop to 1.25 times this scale can return to
        // exactly this value.
        const float base = letter->getMpbScale();
        k->runAction(eng::Sequence::create(
            {eng::DelayTime::create(at), eng::Show::create(), frames("green-key-%02d.png", 0, 16, 1.0f / 30.0f),
             eng::CallFunc::create([letter, base] {
                 letter->setVisible(true);
                 letter->runAction(eng::Spawn::create({eng::FadeIn::create(0.2f), eng::ScaleTo::create(0.3f, 1.25f * base)}));
                 // Runs beside the line above: it waits out the 0.3 s of growth before shrinking,
                 // so the two actions do not set the scale at the same time.
                 letter->runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.1f, base)}));
             })}));
    }

    // The green animation has 17 frames of 1/30 s, so this is the moment the last key to appear
    // has finished it. Keys that already belong to a slot fly only after that.
    float flight = latest + 17.0f / 30.0f;
    bool anyPlaced = false;
    for (auto& kp : keys_) {
        Key* k = kp.get();
        const int at = k->getMovedAnswerKeyPosition();
        if (at < 0 || at >= n || k->getRemoved()) continue;
        // Each further key leaves up to one frame after the one before. The gaps add up, so
        // flights keep the order of keys_.
        if (anyPlaced) flight += static_cast<float>(eng::Random::real01()) / 30.0f;
        anyPlaced = true;
        k->pauseTouches();
        onKeyMoveAnim(k, slots_[at].get(), flight);
    }
    // Play opens one frame after the last flight time, or right at the end of the key animation
    // when no key was placed.
    const float live = anyPlaced ? flight + 1.0f / 30.0f : flight;
    scheduleOnce([this](float) { setLive(); }, live, "entryLive");
}

void GameLayer::showTutorialHInt(float) {
    if (tutorialStep_ != 0 || helper_->isTutorialHintShown()) return;
    removeChildByTag(kDarkTag);
    const float S = layout_.layerScale;
    const eng::Vec2 c(visible_.width / 2, visible_.height / 2);
    // The layer is scaled around its centre: these are the screen's edges in its own space.
    const float left = c.x - c.x / S, bottom = c.y - c.y / S;
    // Example: width 640 at scale 1.25 gives left = 320 - 256 = 64 and a layer width of 512, which
    // covers the screen once scaled. The height stops at the top of the hint buttons and is never
    // negative.
    eng::Ptr<eng::LayerColor> dark = eng::LayerColor::create(eng::Color4B{0, 0, 0, 180}, visible_.width / S,
                                                             std::max(0.0f, hintButtonsTop() - bottom));
    dark->setPosition(left, bottom);
    addChild(dark.get(), 1005, kDarkTag);
    // Must come after the dark layer is added, because updateKeyHighlightFrames draws nothing
    // unless it finds a child with that tag.
    updateKeyHighlightFrames(0);
    for (Key* k : tutorialKeys_) k->setLocalZOrder(1007);
    for (auto& l : numberLabels_) l->setLocalZOrder(1007);
    for (auto& s : slots_) s->setLocalZOrder(1006);
}

// Rebuilds the frames from nothing, so it can be called again whenever a tutorial key moves.
void GameLayer::updateKeyHighlightFrames(float) {
    for (auto& f : highlightFrames_) f->removeFromParent();
    highlightFrames_.clear();
    if (tutorialStep_ != 0 || !getChildByTag(kDarkTag)) return;
    auto indexOf = [this](Key* k) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i].get() == k) return static_cast<int>(i);
        return -1;
    };
    int first = -1, last = -1;
    for (Key* k : tutorialKeys_) {
        const int i = indexOf(k);
        const bool inKeyboard = k->getMovedAnswerKeyPosition() == -1;
        // Neighbouring keys share one frame. Indices 3, 4, 7 give frames 3-4 and 7-7. If the key
        // at 4 has left the keyboard in a run 3, 4, 5, it closes the run and the result is 3-3 and
        // 5-5.
        if (inKeyboard && first >= 0 && i == last + 1) {
            last = i;
            continue;
        }
        if (first >= 0) createKeyHighlightFrame(first, last);
        first = last = inKeyboard ? i : -1;
    }
    if (first >= 0) createKeyHighlightFrame(first, last);
}

void GameLayer::createKeyHighlightFrame(int first, int last) {
    if (first < 0 || last < first || last >= static_cast<int>(keys_.size())) return;
    eng::Ptr<eng::Scale9Sprite> f = eng::Scale9Sprite::createWithSpriteFrameName("white-key-09.png");
    if (!f) return;
    const eng::Vec2 a = keys_[first]->getInitialPoint(), b = keys_[last]->getInitialPoint();
    f->setColor(eng::Color3B(14, 40, 59));
    // Measured from the keys' initial points, not their current places. Points at x = 100 and 170
    // give a width of 152 centred on 135; a single key gives 82.
    f->setPreferredSize(eng::Size(b.x - a.x + 82, keys_[first]->getContentSize().height + 6));
    f->setPosition((a.x + b.x) / 2, a.y);
    addChild(f.get(), 1006);
    highlightFrames_.push_back(f);
}

// Puts slots, keys and number labels back at 1002, 1003 and 1004, all below the 1005 used for
// dimming. It does nothing once the tutorial is marked as shown, so it has to run before that mark
// is set.
void GameLayer::removeTutorialData() {
    if (helper_->isTutorialHintShown()) return;
    removeChildByTag(kDarkTag);
    for (auto& f : highlightFrames_) f->removeFromParent();
    highlightFrames_.clear();
    for (Key* k : tutorialKeys_) k->setLocalZOrder(1003);
    for (auto& s : slots_) s->setLocalZOrder(1002);
    for (auto& l : numberLabels_) l->setLocalZOrder(1004);
}

// LevelSceneAnim.cpp: the stars, the scroll to the playable row, the unlock animation, the
// current-level highlight and the locked-row shake.
#include <cstdio>

#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/ActionEase.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "menus/LevelScene.h"
#include "menus/LobbyScene.h"
#include "menus/MenuArt.h"

namespace {
// Delays an action inside a Spawn, so t is counted from the start of the whole group: after(0.4f,
// a) begins at 0.4 s whatever the other members do.
eng::FiniteTimeAction* after(float t, eng::FiniteTimeAction* a) {
    return eng::Sequence::create({eng::DelayTime::create(t), a});
}
}  // namespace

void LevelScene::showStarAnim(float) {
    // Rows start 0.1 s apart, which sends a wave down the list: row 1 at once, row 10 after 0.9 s,
    // ending at about 1.73 s.
    for (int row = 1; row <= LevelRules::kLevels; ++row) animateLevelStars(row, 0.1f * (row - 1), 0.8333f);
}

// Rows count from 1 here, while getRow and the star names use the index from 0: row 10 looks up
// left_star_90 to left_star_94. A missing row or star is skipped.
void LevelScene::animateLevelStars(int row, float delay, float duration) {
    eng::Widget* r = getRow(row - 1);
    if (!r) return;
    for (int k = 0; k < LevelRules::starPairs(row - 1); ++k)
        for (const char* side : {"left", "right"}) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_star_%d%d", side, row - 1, k);
            if (auto* s = r->getChildByName<eng::Sprite>(name)) animateStar(s, delay, duration);
        }
}

// Runs two actions side by side for the same time: the star moves inwards and back while its
// frames change. The present position is taken as home, so the star must be at rest; a call during
// the move would make it settle in the wrong place.
void LevelScene::animateStar(eng::Sprite* star, float delay, float duration) {
    const bool left = star->getName().rfind("left", 0) == 0;
    const eng::Vec2 home = star->getPosition();
    const float targetX = left ? 180 : rowWidth_ - 180;
    star->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::MoveTo::create(duration / 2, eng::Vec2(targetX, home.y)),
         eng::EaseCubicActionOut::create(eng::MoveTo::create(duration / 2, home))}));
    // Frames 02..10, a tenth of the duration each, the fifth wait twice as long.
    std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(delay)};
    for (int f = 2; f <= 10; ++f) {
        char name[20];
        std::snprintf(name, sizeof name, "star-%02d.png", f);
        const std::string frame = name;
        // The frame name is captured as a string because the buffer is gone when the callback
        // runs.
        steps.push_back(eng::CallFunc::create([star, frame] { star->setSpriteFrame(frame); }));
        // Eight single waits and one double make ten tenths, so the last frame ends together with
        // the move.
        steps.push_back(eng::DelayTime::create(duration / 10 * (f == 6 ? 2 : 1)));
    }
    star->runAction(eng::Sequence::create(steps));
}

// Brings the playable row to the middle and then starts what follows: the unlock animation if one
// is pending, otherwise the highlight. Each of these paths ends by enabling input.
void LevelScene::scrollToCurrentLevel(float) {
    const float V = visibleHeight - topBarHeight;
    // A complete category has no playable row: it scrolls to the first one.
    const int p = playableRow_ >= 0 ? playableRow_ : 0;
    const LevelRules::Scroll s = LevelRules::scrollToRow(p, V, footer_);
    // A row that already lies in the upper half gives offset 0 and the list stays put; the next
    // step then follows after 0.1 s.
    if (s.offset > 0)
        if (eng::Widget* inner = list_->getInnerContainer())
            inner->runAction(eng::EaseBackOut::create(eng::MoveBy::create(s.time, eng::Vec2(0, s.offset))));
    // With all levels done there is no row to unlock or highlight, so only the flag and input
    // remain to be set.
    if (complete()) {
        scheduleOnce([this](float) {
            puzzleHelper_->setShowAnimUnlocked(false);
            inputEnabled = true;
        }, s.time, "scroll done");
        return;
    }
    // The flag is read once before the wait, so the choice holds even if it is cleared meanwhile.
    const bool unlock = puzzleHelper_->getShowAnimUnlocked();
    scheduleOnce([this, unlock](float dt) { unlock ? showLevelUnlockedAnim(dt) : showCurrentLevelAnim(dt); },
                 s.time > 0 ? s.time : 0.1f, "scroll done");
}

// Adds the sprites for the unlock at entry, almost or fully transparent, so that
// showLevelUnlockedAnim only has to fade them. With level 3 now current, row 2 gets the tick and
// row 3 the star. A row that does not exist is passed over here and caught there.
void LevelScene::loadLevelUnlockedAnim() {
    const int c = puzzleHelper_->getLevel();
    auto add = [](eng::Widget* row, const char* frame, int tag, uint8_t opacity) {
        if (!row) return;
        auto s = menu_art::sprite(frame);
        s->setTag(tag);
        s->setOpacity(opacity);
        s->setPosition(eng::Vec2(row->getContentSize().width / 2, 118));
        row->addChild(s, 3);
    };
    eng::Widget* done = getRow(c - 1);
    add(done, "level-tick.png", kTagAnimMark, 0);
    add(done, "circle-glow.png", kTagAnimGlow, 0);
    add(done, "circle-glow-part-0.png", kTagAnimGlowPart, 1);
    eng::Widget* next = getRow(c);
    add(next, "level-star.png", kTagAnimMark, 0);
    add(next, "circle-glow.png", kTagAnimGlow, 0);
}

// The way out when a part of the animation is missing. The flag is cleared first, so the next
// visit draws the stored states directly.
void LevelScene::fixLevelUnlockAnimation() {
    puzzleHelper_->setShowAnimUnlocked(false);
    inputEnabled = true;
    eng::Director::getInstance()->replaceScene(LobbyScene::createScene(""));
}

void LevelScene::showLevelUnlockedAnim(float) {
    const int c = puzzleHelper_->getLevel();
    eng::Widget* done = getRow(c - 1);
    eng::Widget* next = getRow(c);
    auto byTag = [](eng::Widget* row, int tag) -> eng::Node* { return row ? row->getChildByTag(tag) : nullptr; };
    eng::Node* doneIcon = byTag(done, kTagState);
    eng::Node* tick = byTag(done, kTagAnimMark);
    eng::Node* doneGlow = byTag(done, kTagAnimGlow);
    auto* part = dynamic_cast<eng::Sprite*>(byTag(done, kTagAnimGlowPart));
    eng::Node* nextIcon = byTag(next, kTagState);
    eng::Node* star = byTag(next, kTagAnimMark);
    eng::Node* nextGlow = byTag(next, kTagAnimGlow);
    // All parts are checked before the first action starts, so the animation never runs on one row
    // only.
    if (!doneIcon || !tick || !doneGlow || !part || !nextIcon || !star || !nextGlow) {
        fixLevelUnlockAnimation();
        return;
    }
    // The finished row turns first: its star fades into the tick by 0.13 s and the glow is gone at
    // 0.5 s. Only then does the next row's lock fade into a star, which settles at 0.7667 + 0.3333
    // = 1.1 s, when the flag is cleared and input returns.
    doneIcon->runAction(eng::FadeOut::create(0.1333f));
    tick->runAction(eng::Spawn::create({eng::FadeIn::create(0.1333f),
                                        after(0.1333f, eng::ScaleTo::create(1.0f / 15, 1.08f)),
                                        after(0.4f, eng::ScaleTo::create(0.1f, 1.0f))}));
    doneGlow->runAction(eng::Spawn::create({after(0.1333f, eng::FadeTo::create(1.0f / 15, 80)),
                                            after(0.4f, eng::FadeTo::create(0.1f, 0))}));
    part->setOpacity(255);
    part->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f),
                                           menu_art::frames("circle-glow-part-%d.png", 0, 6, 1.0f / 30),
                                           eng::CallFunc::create([part] { part->setOpacity(1); })}));
    nextIcon->runAction(after(0.5f, eng::FadeOut::create(0.2f)));
    star->runAction(eng::Spawn::create({after(0.5f, eng::FadeIn::create(0.2f)),
                                        after(0.7f, eng::ScaleTo::create(1.0f / 15, 1.08f)),
                                        after(0.7667f, eng::ScaleTo::create(1.0f / 3, 1.0f))}));
    nextGlow->runAction(eng::Spawn::create({after(0.7f, eng::FadeTo::create(1.0f / 15, 100)),
                                            after(0.7667f, eng::FadeTo::create(1.0f / 3, 0))}));
    scheduleOnce([this](float) {
        puzzleHelper_->setShowAnimUnlocked(false);
        inputEnabled = true;
    }, 1.1f, "unlock anim done");
}

void LevelScene::showCurrentLevelAnim(float) {
    // In a row without an icon, or with no playable row, the glow is left out but input is still
    // enabled below.
    eng::Widget* row = getRow(playableRow_);
    eng::Node* icon = row ? row->getChildByTag(kTagState) : nullptr;
    if (icon) {
        auto glow = menu_art::sprite("circle-glow-part-0.png");
        glow->setName("current-glow");
        glow->setPosition(icon->getPosition());
        row->addChild(glow, 3);
        glow->runAction(eng::Sequence::create({menu_art::frames("circle-glow-part-%d.png", 0, 6, 1.0f / 30), eng::Hide::create()}));
    }
    // Seven glow frames at 1/30 s take 0.2333 s.
    scheduleOnce([this](float) { inputEnabled = true; }, 0.2333f, "current level done");
}

void LevelScene::showShakeAnim(int item) {
    eng::Widget* row = getRow(item - 1);
    eng::Node* icon = row ? row->getChildByTag(kTagState) : nullptr;
    if (!icon) return;
    // Input stays off during the shake; a second tap would take a displaced icon position as home
    // and leave the icon there.
    inputEnabled = false;
    const eng::Vec2 home = icon->getPosition();
    std::vector<eng::FiniteTimeAction*> steps;
    // Each offset is measured from home, not from the step before, and the last one is 0, 0, so
    // the icon ends exactly where it began.
    for (auto [dx, dy] : LevelRules::shakeOffsets())
        steps.push_back(eng::MoveTo::create(1.0f / 30, eng::Vec2(home.x + dx, home.y + dy)));
    icon->runAction(eng::Sequence::create(steps));
    // Eleven steps of 1/30 s take 0.3667 s.
    scheduleOnce([this](float) { inputEnabled = true; }, LevelRules::kShakeInputDelay, "shake done");
}

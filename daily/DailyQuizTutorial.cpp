// DailyQuizTutorial.cpp: the calendar's first-time hints: the action button, then a locked day.
#include "daily/DailyQuizScene.h"

#include "app/MpbGame.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "app/ModalDialog.h"
#include "menus/MenuArt.h"

namespace {
// Draws the calendar's two hints as overlays, one for each value of hintStep_: step 0 dims the
// screen around the action button's row, step 1 dims it around a single day cell.
// showTutorialFirstTime draws the current step, and the button placed by hintGotIt raises the
// number and schedules the next call, until a value above 1 clears the overlays away. hintLayer_
// holds step 0's lower shade, which step 1 moves and enlarges to cover the screen, so the tip
// panel travels with it.
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";

eng::Ptr<eng::Button> gotIt() {
    eng::Ptr<eng::Button> b = eng::Button::create("button4.png", "", "", eng::TextureResType::PLIST);
    if (!b) return nullptr;
    b->setName("got-it");
    b->setTag(DailyQuizScene::kTagHintButton);
    b->setScale9Enabled(true);
    b->setContentSize(eng::Size(138, 54));
    b->setColor(eng::Color3B{126, 190, 34});
    b->setTitleFontName("fonts/MuseoSansRounded-900.ttf");
    b->setTitleFontSize(32);
    b->setTitleText("Got It");
    // The endless pulse already drives the scale, 0.85 to 0.9 and back once a second, so the press
    // effect, which would change the scale as well, is off.
    b->setPressedActionEnabled(false);
    b->setScale(0.85f);
    b->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.5f, 0.85f)})));
    return b;
}

// Old children go first, so step 1 can put its text in the panel that step 0 filled. The text is
// centred from the panel's content size, which must therefore be set before this call.
void fillTip(eng::Node* tip, const std::string& text) {
    tip->removeAllChildren();
    if (auto t = menu_art::label(text, 40, eng::Color3B::black())) {
        t->setName("tip-text");
        t->setAlignment(eng::TextHAlignment::CENTER);
        t->setPosition(eng::Vec2(tip->getContentSize().width / 2, tip->getContentSize().height / 2));
        tip->addChild(t);
    }
}
}  // namespace

// y is measured inside hintLayer_, which sits at the scene's origin in both steps. Without a shade
// nothing is added; an earlier button is removed first, so the shade carries one at most.
void DailyQuizScene::hintGotIt(float y) {
    eng::Node* shade = hintLayer_.get();
    if (!shade) return;
    if (eng::Node* old = shade->getChildByTag(kTagHintButton)) old->removeFromParent();
    eng::Ptr<eng::Button> b = gotIt();
    if (!b) return;
    b->setPosition(eng::Vec2(510, y));
    b->addClickEventListener([this](eng::Ref*) {
        // A tap while input is off or the scene is leaving must not advance hintStep_.
        if (!inputEnabled || leaving_) return;
        game->playSound(kClick);
        ++hintStep_;
        // The button that was tapped goes away inside this call: step on after the tap.
        scheduleOnce([this](float) { showTutorialFirstTime(); }, 0, "daily hint step");
    });
    shade->addChild(b, 2);
}

void DailyQuizScene::showTutorialFirstTime() {
    const float W = visibleWidth, H = visibleHeight;
    // Claims touches that land in the node while it is visible and input is on, so they do not
    // reach what lies beneath.
    auto swallow = [this](eng::Node* n) {
        auto l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this, n](eng::Touch* t, eng::Event*) {
            return inputEnabled && n->isVisible() && touchInsideNode(n, t->getLocation());
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    };
    if (hintStep_ == 0) {
        // Noted as soon as step 0 runs, ahead of the empty-page return and of any tap, so it does
        // not depend on the player finishing the hints.
        helper_->setTutorialsShown();
        if (days_.empty()) return;
        const float yb = bandBottom_ + 0.26f * bandHeight_;
        auto frame = menu_art::sprite("tutorial-blur-btn-frame.png");
        frame->setTag(kTagHintFrame);
        frame->setName("hint-frame");
        frame->setPosition(eng::Vec2(W / 2, yb));
        addChild(frame, 1007);
        const float fh = frame->getContentSize().height;
        // The two shades and the frame between them fill the height without overlap: with H 1136,
        // yb 300 and a frame 100 tall, the top shade starts at 350 and is 786 tall, and the bottom
        // one is 250 tall. The clamp to 0 avoids a negative height.
        auto top = eng::LayerColor::create(eng::Color4B{0, 0, 0, 191}, W, std::max(0.0f, H - (yb + fh / 2)));
        top->setTag(kTagShadeTop);
        top->setName("hint-shade-top");
        top->setPosition(eng::Vec2(0, yb + fh / 2));
        addChild(top, 1007);
        auto bottom = eng::LayerColor::create(eng::Color4B{0, 0, 0, 191}, W, std::max(0.0f, yb - fh / 2));
        bottom->setTag(kTagShadeBottom);
        bottom->setName("hint-shade-bottom");
        addChild(bottom, 1007);
        hintLayer_ = bottom;
        // The frame is narrower than the screen: the row beside it is dimmed too, as part of
        // the upper layer.
        const float fw = frame->getContentSize().width;
        for (float x : {0.0f, W / 2 + fw / 2}) {
            auto side = eng::LayerColor::create(eng::Color4B{0, 0, 0, 191}, std::max(0.0f, W / 2 - fw / 2), fh);
            side->setName("hint-shade-side");
            // Positions are relative to the top shade, whose lower edge is the frame's upper edge,
            // so -fh drops the pieces into the frame's row. With W 640 and a frame 400 wide they
            // are 120 wide, at x 0 and 520.
            side->setPosition(eng::Vec2(x, -fh));
            top->addChild(side);
            swallow(side.get());
        }
        swallow(top.get());
        swallow(bottom.get());
        // The frame takes touches too, so a tap in the lit row does not get through to the
        // calendar's own controls.
        swallow(frame.get());
        eng::Ptr<eng::Node> tip = eng::Scale9Sprite::create("category-frame-0.png");
        if (!tip) tip = eng::Node::create();
        tip->setTag(kTagHintTip);
        tip->setName("hint-tip");
        tip->setContentSize(eng::Size(524, 230));
        // Hung by its top edge, the panel runs from yb - 80 down to yb - 310, which leaves room
        // for the button centred at yb - 344.
        tip->setAnchorPoint(eng::Vec2(0.5f, 1));
        tip->setPosition(eng::Vec2(W / 2, yb - 80));
        bottom->addChild(tip, 1);
        fillTip(tip.get(), "Play every day to\nunlock the daily\npuzzle for free!");
        hintGotIt(yb - 344);
        return;
    }
    if (hintStep_ == 1) {
        eng::Node* chosen = nullptr;
        // A cell's tag is its day number. If the page's first day is locked it is the example;
        // otherwise the previous month is loaded and its last cell is used. loadCalender changes
        // the page, so the cell is picked after it.
        if (!days_.empty() && typeOfDay(days_.front()->getTag()) == LOCKED) {
            chosen = days_.front();
        } else {
            int m = month_, y = year_;
            daily_rules::previousMonth(m, y);
            loadCalender(m, y, true);
            if (!days_.empty()) {
                chosen = days_.back();
            } else {
                // The previous month has no cells: m and y step forward again to bring back the
                // month the player was on, and chosen stays null.
                daily_rules::nextMonth(m, y);
                loadCalender(m, y, true);
            }
        }
        // With no day to point at, the hints end here. The bottom shade is still a direct child of
        // the scene at this point, so it is removed by its own tag, and step 2 sends any later
        // call to the final cleanup.
        if (!chosen) {
            for (int tag : {kTagHintFrame, kTagShadeTop, kTagShadeBottom, kTagHintClip}) removeChildByTag(tag);
            hintLayer_ = nullptr;
            hintStep_ = 2;
            return;
        }
        // The cell's position is local to calendar_, while the frame and the clip are children of
        // the scene, so it is converted first.
        const eng::Vec2 p = calendar_->convertToWorldSpace(chosen->getPosition());
        const float scale = screenType_ <= 1 ? 0.8f : 1.0f;
        removeChildByTag(kTagHintFrame);
        removeChildByTag(kTagShadeTop);
        auto frame = menu_art::sprite("tutorial-blur-day-frame.png");
        frame->setTag(kTagHintFrame);
        frame->setName("hint-day-frame");
        frame->setPosition(p);
        frame->setScale(scale);
        // The glow is solid: it lights the chosen day from behind rather than covering it.
        addChild(frame, 2);
        auto stencil = menu_art::sprite("tutorial-blur-day-frame.png");
        stencil->setPosition(p);
        stencil->setScale(scale);
        eng::Ptr<eng::ClippingNode> clip = eng::ClippingNode::create(stencil.get());
        clip->setTag(kTagHintClip);
        clip->setName("hint-clip");
        // Inverted, the clip draws its children everywhere except where the stencil's alpha passes
        // 0.5, which leaves a day-shaped hole in the shade.
        clip->setInverted(true);
        clip->setAlphaThreshold(0.5f);
        clip->setContentSize(eng::Size(W, H));
        addChild(clip, 1006);
        eng::Ptr<eng::Node> shade = hintLayer_;
        if (shade) {
            // Kept whole while it moves: its touch guard and the tip go with it.
            shade->removeFromParentAndCleanup(false);
            // The shade grows from a lower strip to the full screen, because the gap now comes
            // from the clip and not from the space between separate shades.
            shade->setContentSize(eng::Size(W, H));
            shade->setPosition(eng::Vec2(0, 0));
            clip->addChild(shade);
            if (eng::Node* tip = shade->getChildByTag(kTagHintTip)) {
                // Now anchored by its bottom edge, the panel stands above the day with the button
                // between them: for p.y 400 the button is centred at 555 and the panel starts at
                // 590.
                tip->setAnchorPoint(eng::Vec2(0.5f, 0));
                tip->setPosition(eng::Vec2(W / 2, p.y + 190));
                fillTip(tip, "Use coins to unlock\npast daily quizzes.\nHave fun!");
            }
            hintGotIt(p.y + 155);
        }
        return;
    }
    // Past step 1 the shade is a child of the clip, so removing the clip takes the tip and the
    // button along.
    removeChildByTag(kTagHintFrame);
    removeChildByTag(kTagHintClip);
    removeChildByTag(kTagShadeTop);
    hintLayer_ = nullptr;
}

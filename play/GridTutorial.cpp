// GridTutorial.cpp: the hand that shows how to swipe the tutorial word, over a darkened board.
#include "play/GridScene.h"

#include "app/MpbLabel.h"
#include "engine/core/Actions.h"
#include "engine/nodes/LayerColor.h"

namespace {
// The tool-tip art: its tail hangs 52 from the left edge and takes the lowest 26 of its height.
constexpr float kToolTipTailInset = 52, kToolTipTail = 26;
}  // namespace

// The helper's flag means that the tutorial is over, so a tutorial that still has to run is its
// opposite.
bool GridScene::isTutorialShowing() const { return !puzzleHelper->isTutorialHintShown(); }

// Builds the overlay, strip, glow, bubble and hand for the current step: 0 swipes across, 1 swipes
// down, and any other step shows nothing. It also shows nothing without a tutorial word or without
// cells for it.
void GridScene::showTutorialHintAnim(float) {
    if (puzzleHelper->isTutorialHintShown()) return;
    const int step = puzzleHelper->getCurrTutorialHint();
    if (step != 0 && step != 1) return;
    const bool across = step == 0;
    const WordOrientation o = across ? WORD_ORIENTATION_ACROSS : WORD_ORIENTATION_DOWN;
    const int word = puzzleHelper->getTutorialHintWordNum(o);
    if (word < 0) return;
    std::vector<GridCell*> wc = getCellsInWord(word, o);
    if (wc.empty()) return;
    // Built again after every fly-in: drop what an earlier one left.
    for (int tag : {kTagGlow, kTagHand, kTagToolTip, kTagOverlay, kTagStrip}) gridLayer_->removeChildByTag(tag);

    const eng::Vec2 S = wc.front()->getOriginalPosition();
    const eng::Vec2 last = wc.back()->getOriginalPosition();
    // The distance from one cell's centre to the next; D then runs from the first centre to the
    // last. Five cells of 50 with a gap of 5 give 4 times 55, or 220.
    const float s = (across ? cellWidth : cellHeight) + gap;
    const float D = s * float(int(wc.size()) - 1);

    eng::Ptr<eng::LayerColor> overlay =
        eng::LayerColor::create(eng::Color4B{0, 0, 0, 180}, visibleWidth, visibleHeight - topBarHeight);
    // The overlay is a child of the grid layer, so the screen's corner has to be converted into
    // that layer's coordinates.
    overlay->setPosition(gridLayer_->convertToNodeSpace(eng::Vec2(0, 0)));
    overlay->setScale(1.5f);
    overlay->setName("tutorial-overlay");
    gridLayer_->addChild(overlay.get(), 1000, kTagOverlay);

    eng::Ptr<eng::LayerColor> strip;
    if (across) {
        // The strip reaches from the first centre to the last, so the word's cells cover its ends
        // and it shows through only in the gaps between them.
        strip = eng::LayerColor::create(eng::Color4B{229, 244, 255, 255}, D, cellHeight);
        strip->setPosition(S.x, S.y - cellHeight / 2);
    } else {
        strip = eng::LayerColor::create(eng::Color4B{229, 244, 255, 255}, cellWidth, D);
        // A layer is placed by its lower left corner and y grows upwards, so a down strip starts
        // at the last cell and reaches up to the first.
        strip->setPosition(last.x - cellWidth / 2, last.y);
    }
    strip->setName("tutorial-strip");
    gridLayer_->addChild(strip.get(), 1000, kTagStrip);
    // Lifts the word above the overlay and strip at 1000 and below the glow, bubble and hand at
    // 1002. stopTutorialHintAnim puts the cells back to 0.
    for (GridCell* c : wc) c->setLocalZOrder(1001);

    eng::Ptr<eng::Sprite> glow = eng::Sprite::createWithSpriteFrameName("block-white-ns.png");
    if (glow) {
        glow->setColor(eng::Color3B{254, 140, 255});
        glow->setOpacity(0);
        glow->setPosition(S);
        glow->setName("tutorial-glow");
        gridLayer_->addChild(glow.get(), 1002, kTagGlow);
    }

    if (eng::Ptr<eng::Sprite> tip = eng::Sprite::createWithSpriteFrameName("tool-tip.png")) {
        // The bubble stays on screen with its tail on the word, whatever column the word is in.
        const eng::Size ts = tip->getContentSize();
        const eng::Vec2 lowLeft = gridLayer_->convertToNodeSpace(eng::Vec2(0, 0));
        const eng::Vec2 upRight = gridLayer_->convertToNodeSpace(eng::Vec2(visibleWidth, visibleHeight));
        GridRules::BubbleRequest req;
        req.width = ts.width;
        req.height = ts.height;
        req.tailInset = kToolTipTailInset;
        req.preferredTailX = S.x;
        // The tail may point anywhere along the word, staying 10 inside its outer edges; for a
        // down word that is only the width of its column. With centres at 100 and 210 and cells 50
        // wide, the range is 85 to 225.
        req.spanMinX = S.x - cellWidth / 2 + 10;
        req.spanMaxX = (across ? last.x : S.x) + cellWidth / 2 - 10;
        req.centreY = S.y + cellHeight + 2 * gap;
        req.anchorY = S.y;
        req.screenMinX = lowLeft.x;
        req.screenMaxX = upRight.x;
        req.screenMinY = lowLeft.y;
        req.screenMaxY = upRight.y;
        req.margin = 6;
        const GridRules::BubblePlacement at = GridRules::placeBubble(req);
        tip->setPosition(at.x, at.y);
        tip->setFlippedX(at.flipX);
        tip->setFlippedY(at.flipY);
        // The middle of the bubble's body, which lies above the tail (below it upside down).
        const float textY = at.flipY ? (ts.height - kToolTipTail) / 2 : (ts.height + kToolTipTail) / 2;
        // For a bubble 100 high, the text is centred at 63 when upright and at 37 when upside
        // down, since the tail takes 26 of the height.
        if (eng::Ptr<MpbLabel> text = MpbLabel::create(across ? "Swipe Across" : "Swipe Down", 30, MpbLabel::TTF)) {
            text->setColor(eng::Color3B{35, 35, 35});
            // Anchoring at the left edge starts both texts at the same x, although they differ in
            // length.
            text->setAnchorPoint(eng::Vec2(0, text->getAnchorPoint().y));
            text->setPosition(58, textY);
            text->setName("tutorial-tip-text");
            tip->addChild(text.get());
        }
        if (eng::Ptr<eng::Sprite> arrow = eng::Sprite::createWithSpriteFrameName("double-arrow.png")) {
            arrow->setPosition(300, textY);
            if (!across) arrow->setRotation(90);
            tip->addChild(arrow.get());
        }
        tip->setName("tutorial-tip");
        gridLayer_->addChild(tip.get(), 1002, kTagToolTip);
    }

    eng::Ptr<eng::Sprite> hand = eng::Sprite::createWithSpriteFrameName("tactile.png");
    // The swipe's speed is 30 gaps per second, so longer words take longer: 220 units with a gap
    // of 5 last about 1.47 s. A gap of zero gives no duration instead of a division by zero.
    const float t = gap > 0 ? D * (1.0f / 30.0f) / gap : 0.0f;
    const eng::Vec2 along = across ? eng::Vec2(D, 0) : eng::Vec2(0, -D);
    if (hand) {
        const float hw = hand->getContentSize().width;
        const eng::Vec2 target = across ? eng::Vec2(S.x + cellWidth / 6 + hw / 2, S.y - cellHeight)
                                        : eng::Vec2(S.x + cellWidth / 2.2f + hw / 2, S.y - 0.65f * cellHeight);
        const float startRot = across ? -30.0f : -60.0f;
        hand->setOpacity(40);
        hand->setPosition(target.x + cellWidth, target.y - cellHeight / 2);
        hand->setRotation(startRot);
        hand->setName("tutorial-hand");
        gridLayer_->addChild(hand.get(), 1002, kTagHand);
        // The hand travels one cell less than the glow, while its rotation tilts it forward over
        // the same time.
        const eng::Vec2 handAlong = across ? eng::Vec2(D - s, 0) : eng::Vec2(0, -(D - s));
        hand->runAction(eng::Sequence::create({
            eng::Spawn::create({eng::MoveTo::create(0.4f, target), eng::FadeIn::create(0.2f)}),
            eng::DelayTime::create(2.0f / 30.0f),
            eng::CallFunc::create([h = hand.get(), t, handAlong, target, startRot, across] {
                // An endless action never finishes, so it is started from a callback as an action
                // of its own and not placed inside the entry sequence. Each round puts the hand
                // back at target, so the relative moves don't add up.
                h->runAction(eng::RepeatForever::create(eng::Sequence::create({
                    eng::Spawn::create({eng::MoveBy::create(t, handAlong), eng::RotateTo::create(t, across ? 10.0f : -100.0f)}),
                    eng::FadeOut::create(0.3f),
                    eng::Place::create(target),
                    eng::FadeIn::create(1.0f / 30.0f),
                    eng::RotateTo::create(0, startRot),
                })));
            }),
        }));
    }
    if (glow) {
        // The glow waits 10/30 s and fades in for 4/30 s; the hand takes 0.4 s and 2/30 s. Both
        // loops therefore start after 14/30 s, and their rounds last equally long, which keeps
        // them together. Change one timing only along with the other.
        glow->runAction(eng::Sequence::create({
            eng::DelayTime::create(1.0f / 3.0f),
            eng::FadeIn::create(4.0f / 30.0f),
            eng::CallFunc::create([g = glow.get(), t, along, S] {
                g->runAction(eng::RepeatForever::create(eng::Sequence::create({
                    eng::MoveBy::create(t, along),
                    eng::FadeOut::create(0.3f),
                    eng::Place::create(S),
                    eng::FadeIn::create(1.0f / 30.0f),
                })));
            }),
        }));
    }
}

// Removes the tutorial's nodes and lowers the cells again. It has to run before the tutorial is
// marked as shown, because after that it returns at once.
void GridScene::stopTutorialHintAnim() {
    if (puzzleHelper->isTutorialHintShown()) return;
    // The glow and hand run endless actions, which are stopped before the nodes go.
    for (int tag : {kTagGlow, kTagHand}) {
        if (eng::Node* n = gridLayer_->getChildByTag(tag)) {
            n->stopAllActions();
            n->removeFromParent();
        }
    }
    for (int tag : {kTagOverlay, kTagStrip, kTagToolTip}) gridLayer_->removeChildByTag(tag);
    for (auto& c : cells) c->setLocalZOrder(0);
}

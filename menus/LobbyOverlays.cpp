// LobbyOverlays.cpp: the three first-run hint overlays: pick a category, unlock one, and the
// daily quiz.
#include <algorithm>
#include <cctype>

#include "app/ModalDialog.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "menus/LobbyScene.h"
#include "menus/MenuArt.h"

namespace {

// A black layer that swallows the touches landing on it while the lobby takes input.
eng::Ptr<eng::LayerColor> shade(LobbyScene* lobby, uint8_t opacity, float w, float h) {
    auto l = eng::LayerColor::create(eng::Color4B{0, 0, 0, opacity}, w, h);
    auto t = eng::EventListenerTouchOneByOne::create();
    t->setSwallowTouches(true);
    eng::Node* node = l.get();
    // Returning false while inputEnabled is off lets the touch pass to what lies beneath. The
    // lambda holds plain pointers, so the listener must not outlive the lobby or the layer.
    t->onTouchBegan = [lobby, node](eng::Touch* touch, eng::Event*) {
        return lobby->inputEnabled && touchInsideNode(node, touch->getLocation());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(t, l.get());
    return l;
}

// The tool-tip art's tail hangs this far from its left edge; overlays keep this far from the
// screen's edges; text keeps this far from its frame; the daily highlight's frame lies this far
// outside its hole (8 % of the art's 300-unit height).
constexpr float kTailInset = 52, kEdge = 6, kBoxPadding = 30, kBlurPad = 24;

// The second move is the exact opposite of the first, so the node does not drift however long it
// bobs.
eng::Action* bob(eng::Vec2 by) {
    return eng::RepeatForever::create(eng::Sequence::create({eng::MoveBy::create(0.4f, by), eng::MoveBy::create(0.4f, eng::Vec2(-by.x, -by.y))}));
}

// Both scales are absolute and override the node's setScale; with the resting scale as b, as Got
// It does with 0.85, each round ends at the size the node was given.
eng::Action* pulse(float a, float b) {
    return eng::RepeatForever::create(eng::Sequence::create({eng::ScaleTo::create(0.5f, a), eng::ScaleTo::create(0.5f, b)}));
}

// Returns null when the image gives no button; callers test for it and the overlay then appears
// without one.
eng::Ptr<eng::Button> overlayButton(const std::string& image, const std::string& title, float fontSize, eng::Size size) {
    eng::Ptr<eng::Button> b = eng::Button::create(image, "", "", eng::TextureResType::PLIST);
    if (!b) return nullptr;
    b->setScale9Enabled(true);
    b->setContentSize(size);
    b->setColor(eng::Color3B{126, 190, 34});
    b->setTitleFontName("fonts/MuseoSansRounded-900.ttf");
    b->setTitleFontSize(fontSize);
    b->setTitleText(title);
    b->setPressedActionEnabled(false);
    return b;
}

}  // namespace

// Leaves the first row uncovered between two shades, so the real tiles there stay live and the
// player moves on by tapping one. It reads scroll_, tiles_ and targets_, so loadCategories must
// have run first.
void LobbyScene::showTutorialHowToPlayCategory() {
    const float W = visibleWidth, H = visibleHeight, B = topBarHeight, M = layout_.gap;
    auto image = menu_art::sprite("tutorial-blur-category-4.png");
    image->setName("tutorial-category");
    // LobbyRules::tileCentre's height for row 0, counted down from the screen's top: bar, margin,
    // gap and 67 for half a tile. The further 13 lowers the art towards the tiles' titles.
    image->setPosition(eng::Vec2(W / 2, H - B - kTopMargin - M - 67 - 13));
    addChild(image, 1007);
    const eng::Size is = image->getContentSize();
    const float top = image->getPositionY() + is.height / 2, bottom = image->getPositionY() - is.height / 2;

    auto above = shade(this, 191, W, H - top);
    above->setName("tutorial-shade-top");
    above->setPosition(eng::Vec2(0, top));
    addChild(above, 1006);
    auto below = shade(this, 191, W, std::max(0.0f, bottom));
    below->setName("tutorial-shade-bottom");
    addChild(below, 1006);

    const float left = image->getPositionX() - is.width / 2;
    for (int i = 0; i < 4 && i < int(tiles_.size()); ++i) {
        auto arrow = menu_art::sprite("down-arrow.png");
        arrow->setAnchorPoint(eng::Vec2(0.5f, 0));
        // The arrow is the art's child, so the tile's x loses the art's left edge: a tile at 242.6
        // and art starting at 20 give 222.6.
        arrow->setPosition(eng::Vec2(tiles_[i]->getPositionX() - left, is.height - 20));
        arrow->runAction(bob(eng::Vec2(0, -10)));
        image->addChild(arrow);
    }
    if (auto box = eng::Scale9Sprite::create("category-frame-0.png")) {
        box->setPreferredSize(eng::Size(520, 135));
        box->setAnchorPoint(eng::Vec2(0.5f, 1));
        box->setPosition(eng::Vec2(is.width / 2, -20));
        if (auto t = menu_art::label("Pick a category to start playing", 31, eng::Color3B{0, 0, 0})) {
            t->setAlignment(eng::TextHAlignment::CENTER);
            // Room all round inside the frame: a line too long for it is drawn smaller.
            t->setAutoScale(520 - 2 * kBoxPadding);
            t->setName("tutorial-category-text");
            t->setPosition(eng::Vec2(260, 67.5f));
            box->addChild(t);
        }
        image->addChild(box);
    }
    // The art and arrows are fixed to the screen, so the tiles must not scroll away under them.
    // Target tags are tile indices: 0 to 3, the first row, keep taking touches.
    scroll_->setTouchEnabled(false);
    for (auto& t : targets_) t->setTouchEnabled(t->getTag() <= 3);
}

// Lays a bright copy of tile 5 over a full shade, with a bubble and an OK button that leads on to
// the daily quiz hint. Both tiles_[5] and order_[5] are read below, hence the minimum of six.
void LobbyScene::showTutorialHowToUnlockCatgory() {
    if (tiles_.size() < 6) return;
    const float W = visibleWidth, H = visibleHeight, B = topBarHeight, M = layout_.gap;
    auto dark = shade(this, 180, W, H);
    dark->setTag(kTagShade);
    dark->setName("tutorial-shade");
    addChild(dark, 1006);

    // Height of the second row's centre on screen, where tile 5 sits: 2 * M + 134 is one row pitch
    // and 67 half a tile. It matches the real tile while the content is at its top.
    const float y2 = H - (kTopMargin + B + M + (2 * M + 134) + 67);
    auto tip = menu_art::sprite("tool-tip-bigger.png");
    tip->setTag(kTagTooltip);
    tip->setName("tutorial-tooltip");
    tip->setAnchorPoint(eng::Vec2(0, 0));
    // The tail (kTailInset from the bubble's left edge) hangs over tile 5, the tile copied below.
    const float x5 = tiles_[5]->getPositionX();
    const float tipW = tip->getContentSize().width;
    // At a width of 640, tile 5 is at x = 242.6 and the bubble starts at 190.6 unless its right
    // edge would pass W - 6. std::clamp needs ordered bounds, so the bubble may be at most W - 12
    // wide.
    const float tipLeft = std::clamp(x5 - kTailInset, kEdge, W - kEdge - tipW);
    tip->setPosition(eng::Vec2(tipLeft, y2 + 72));
    if (auto t = menu_art::label("Save up coins to\nunlock new categories.", 32, eng::Color3B{35, 35, 35})) {
        t->setAlignment(eng::TextHAlignment::CENTER);
        t->setPosition(eng::Vec2(tip->getContentSize().width / 2, tip->getContentSize().height / 2 + 25));
        tip->addChild(t);
    }
    addChild(tip, 1006);

    if (auto ok = overlayButton("tool-tip-btn.png", "OK", 31, eng::Size(100, 72))) {
        ok->setTag(kTagOk);
        ok->setName("tutorial-ok");
        // Beside the bubble: on its right where there is room, else on its left.
        const float okW = 100, gapToTip = 10;
        const bool right = tipLeft + tipW + gapToTip + okW <= W - kEdge;
        ok->setAnchorPoint(right ? eng::Vec2(1, 0.5f) : eng::Vec2(0, 0.5f));
        ok->setPosition(eng::Vec2(right ? W - 34 : std::max(kEdge, tipLeft - gapToTip - okW), tip->getPositionY() + 92));
        ok->runAction(pulse(0.95f, 1.0f));
        ok->addClickEventListener([this](eng::Ref*) {
            game->playSound("sounds/Guess_ButtonClick.mp3");
            ++hintStep_;
            // The button goes with the overlay: remove it after its own touch has unwound.
            scheduleOnce([this](float) {
                // Removal goes by number, so any lobby child tagged between these two values goes
                // too. The next overlay clears kTagShade itself.
                for (int tag = kTagTooltip; tag <= kTagTileCopy; ++tag)
                    while (eng::Node* n = getChildByTag(tag)) n->removeFromParent();
                showTutorialHowToPlayDailyQuiz();
            }, 0, "hint-ok");
        });
        addChild(ok, 1007);
    }

    const std::string id = order_[5];
    // A plate in the lobby's background colour hides the shaded tile and its title at y2 - 87,
    // reaching from y2 - 105 to y2 + 95. It must be added before the copy: both have z-order 1006,
    // and the later one is drawn on top.
    if (auto back = eng::Scale9Sprite::create("white-key-09.png")) {
        back->setPreferredSize(eng::Size(162, 200));
        back->setColor(eng::Color3B{14, 40, 59});
        back->setTag(kTagTileBack);
        back->setPosition(eng::Vec2(x5, y2 - 5));
        addChild(back, 1006);
    }
    auto copy = menu_art::sprite("category-frame-0.png");
    copy->setTag(kTagTileCopy);
    copy->setName("tutorial-tile");
    copy->setColor(eng::Color3B{126, 190, 34});
    copy->setPosition(eng::Vec2(x5, y2));
    const eng::Vec2 mid(copy->getContentSize().width / 2, copy->getContentSize().height / 2);
    auto icon = menu_art::sprite("category-" + puzzleHelper_->getCategoryIcon(id) + ".png");
    icon->setPosition(mid);
    copy->addChild(icon);
    auto lock = menu_art::sprite("category-lock-iap.png");
    lock->setName("lock");
    lock->setPosition(eng::Vec2(123, 123));
    copy->addChild(lock);
    std::string title = puzzleHelper_->getCategoryTitle(id);
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::toupper(c); });
    if (auto t = menu_art::label(title, 16, eng::Color3B::white())) {
        t->setPosition(eng::Vec2(mid.x, mid.y - 67 - 20));
        copy->addChild(t);
    }
    addChild(copy, 1006);
    // The flag drops as soon as the overlay is built, not when OK is tapped, so a player who
    // leaves without tapping has still used up this hint.
    game->setTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY, false);
}

// Replaces the full shade with two, leaving 178 units under the top bar uncovered. The daily
// panel, 150 high and centred 82.5 below the bar, spans 7.5 to 157.5 of them, so its button can
// still be tapped.
void LobbyScene::showTutorialHowToPlayDailyQuiz() {
    const float W = visibleWidth, H = visibleHeight, B = topBarHeight;
    const float e = H - B - 178;
    while (eng::Node* n = getChildByTag(kTagShade)) n->removeFromParent();
    auto top = shade(this, 180, W, B);
    top->setTag(kTagShade);
    top->setName("tutorial-shade-bar");
    top->setPosition(eng::Vec2(0, H - B));
    addChild(top, 1006);
    auto bottom = shade(this, 180, W, e);
    bottom->setTag(kTagShadeBottom);
    bottom->setName("tutorial-shade-bottom");
    addChild(bottom, 1006);

    // The highlight frames the uncovered band (the daily quiz panel) and nothing above it: the
    // art's frame, stretched as a nine-slice, lies kBlurPad outside the band on each side.
    eng::Ptr<eng::Node> box;
    if (auto nine = eng::Scale9Sprite::create("tutorial-blur-box.png")) {
        nine->setPreferredSize(eng::Size(W, 178 + 2 * kBlurPad));
        box = nine;
    } else {
        box = menu_art::sprite("tutorial-blur-box.png");
    }
    box->setTag(kTagTooltip);
    box->setName("tutorial-daily");
    box->setAnchorPoint(eng::Vec2(0, 0));
    box->setPosition(eng::Vec2(0, e - kBlurPad));
    // The box's children are placed from the band's lower edge, kBlurPad above the box's.
    const float by = kBlurPad;
    auto arrow = menu_art::sprite("down-arrow.png");
    arrow->setRotation(160);
    arrow->setScale(1.1f);
    arrow->setPosition(eng::Vec2(560, by));
    arrow->runAction(bob(eng::Vec2(1.73f, -10.86f)));
    box->addChild(arrow);
    if (auto frame = eng::Scale9Sprite::create("category-frame-0.png")) {
        frame->setPreferredSize(eng::Size(524, 230));
        frame->setAnchorPoint(eng::Vec2(0.5f, 1));
        // Children may lie outside the box: y is 24 - 80 = -56 here, so the text hangs below the
        // band, and the button, centred 344 below the band's edge, follows under it.
        frame->setPosition(eng::Vec2(W / 2, by - 80));
        if (auto t = menu_art::label("One unique puzzle is\nreleased daily. Come\nback each day to play\nit for free!", 38,
                                     eng::Color3B{0, 0, 0})) {
            t->setAlignment(eng::TextHAlignment::CENTER);
            t->setPosition(eng::Vec2(262, 115));
            frame->addChild(t);
        }
        box->addChild(frame);
    }
    if (auto got = overlayButton("button4.png", "Got It", 32, eng::Size(138, 54))) {
        got->setName("tutorial-got-it");
        got->setScale(0.85f);
        got->setPosition(eng::Vec2(510, by - 344));
        got->runAction(pulse(0.9f, 0.85f));
        got->addClickEventListener([this](eng::Ref*) {
            scheduleOnce([this](float) {
                // The button is a child of the box tagged kTagTooltip and goes with it, so this
                // waits for the scheduler rather than run inside the click.
                for (int tag : {kTagTooltip, kTagShadeBottom, kTagShade})
                    while (eng::Node* n = getChildByTag(tag)) n->removeFromParent();
            }, 0, "hint-got-it");
        });
        box->addChild(got);
    }
    addChild(box, 1007);
}

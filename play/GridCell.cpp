// GridCell.cpp: the look of a board square follows its state (empty, dark, selected, lettered).
#include "play/GridCell.h"

#include "app/MpbLabel.h"
#include "play/GridRules.h"

namespace {
// Keeps a board square's picture, letter, number badge and chest in step with its state. A square
// starts dark and inactive, becomes white when the board activates it, purple while selected, and
// green once it holds a letter. Frame changes go through setFrame, which also clears any tint. The
// letter, badge and animation sprite are created when first needed, and each is checked before use
// because its creation can fail.
const eng::Color3B kWhite{255, 255, 255};
const eng::Color3B kBlack{0, 0, 0};
}  // namespace

const char* GridCell::frameName(FRAME_COLOR color) {
    switch (color) {
        case WHITE: return "block-white.png";
        case DARK: return "block-dark.png";
        case PURPLE: return "block-purple.png";
        case GREEN: return "block-green-16.png";
        case WHITE_NS: return "block-white-ns.png";
    }
    // Reached only by a value outside the listed colours, which then shows as a plain white
    // square.
    return "block-white.png";
}

eng::Ptr<GridCell> GridCell::create(eng::Vec2 position) {
    eng::Ptr<GridCell> c(new GridCell());
    return c->init(position) ? c : nullptr;
}

bool GridCell::init(eng::Vec2 position) {
    // Without the atlas (a test without art) the square still has its size, so the board works.
    if (!initWithSpriteFrameName(frameName(DARK)))
        setContentSize(eng::Size(GridRules::kCellSize, GridRules::kCellSize));
    originalPosition_ = position;
    alphabet_ = ' ';
    inactive_ = true;
    // -1 means that no word is recorded for that direction.
    acrossWordNum_ = downWordNum_ = -1;
    acrossBadge_ = downBadge_ = false;
    // Lets a fade of the square carry over to its letter, badge and other children.
    setCascadeOpacityEnabled(true);
    return true;
}

void GridCell::describe(eng::NodeFields& out) const {
    Sprite::describe(out);
    out["letter"] = std::string(1, alphabet_);
    out["inactive"] = inactive_ ? "true" : "false";
    out["selected"] = selected_ ? "true" : "false";
    out["acrossWord"] = std::to_string(acrossWordNum_);
    out["downWord"] = std::to_string(downWordNum_);
    out["hintUsed"] = hintUsed_ ? "true" : "false";
    out["chest"] = chest_ ? "true" : "false";
}

void GridCell::setFrame(FRAME_COLOR color) {
    // The tint is reset on each change, so a colour put on by removeAnimSprite does not stain the
    // next frame.
    setColor(kWhite);
    setSpriteFrame(std::string(frameName(color)));
}

void GridCell::setAlphabet(char letter, bool green) {
    alphabet_ = letter;
    const eng::Size sz = getContentSize();
    // The label is made once and reused; later calls only change its text. If creation failed, the
    // letter is still stored and the next call tries again.
    if (!letterLabel_) {
        letterLabel_ = MpbLabel::create(std::string(1, letter), 38, MpbLabel::TTF);
        if (letterLabel_) {
            letterLabel_->setColor(kWhite);
            letterLabel_->setPosition(sz.width / 2, sz.height / 2);
            addChild(letterLabel_.get(), 1002);
        }
    }
    if (letterLabel_) letterLabel_->setString(std::string(1, letter));
    if (!animSprite_) {
        animSprite_ = eng::Sprite::createWithSpriteFrameName("block-green-00.png");
        if (animSprite_) {
            animSprite_->setPosition(sz.width / 2, sz.height / 2);
            // Depth 1001 puts this sprite below the letter at 1002, so the letter stays readable
            // over it.
            addChild(animSprite_.get(), 1001);
        }
    }
    if (green) setFrame(GREEN);
    // Once a letter is shown the number turns white to stand out from the coloured square, and
    // shrinks to leave room for the letter.
    if ((acrossBadge_ || downBadge_) && badgeLabel_) {
        badgeLabel_->setColor(kWhite);
        badgeLabel_->setScale(badgeLabel_->getMpbScale() * 0.5f);
    }
    // The picture goes as soon as a letter arrives, while chest_ stays as it was.
    if (eng::Node* chest = getChildByName("chest")) chest->removeFromParent();
}

void GridCell::setInactive(bool inactive) {
    inactive_ = inactive;
    setFrame(inactive ? DARK : WHITE);
}

// The first call wins and later ones are ignored. When an across and a down word both start here
// with tag 5, both word numbers are kept but only one "5" is drawn.
void GridCell::setAcrossBadge(int wordNum, int tag) {
    if (acrossBadge_) return;
    const bool other = downBadge_;
    acrossWordNum_ = wordNum;
    acrossBadge_ = true;
    if (!other) setBadge(tag);
}

void GridCell::setDownBadge(int wordNum, int tag) {
    if (downBadge_) return;
    const bool other = acrossBadge_;
    downWordNum_ = wordNum;
    downBadge_ = true;
    if (!other) setBadge(tag);
}

void GridCell::setBadge(int tag) {
    if (badgeLabel_) return;
    badgeLabel_ = MpbLabel::create(std::to_string(tag), 30, MpbLabel::TTF);
    if (!badgeLabel_) return;
    badgeLabel_->setColor(kBlack);
    // With the anchor at the top left corner, the number sits 12 units in from the left edge and
    // 12 down from the top.
    badgeLabel_->setAnchorPoint(eng::Vec2(0, 1));
    badgeLabel_->setPosition(12, getContentSize().height - 12);
    addChild(badgeLabel_.get(), 1002);
}

void GridCell::setEmpty() {
    alphabet_ = ' ';
    if (letterLabel_) letterLabel_->setString(" ");
    setFrame(WHITE);
}

void GridCell::setSelected(bool selected) {
    selected_ = selected;
    if (selected) {
        // An action still running on the square could change its frame again and undo the purple.
        stopAllActions();
        setFrame(PURPLE);
        // Only an empty square needs this, as setAlphabet has already turned the badge of a
        // lettered one white.
        if (isEmpty() && badgeLabel_) badgeLabel_->setColor(kWhite);
    } else if (isEmpty()) {
        setFrame(WHITE);
        if (badgeLabel_) badgeLabel_->setColor(kBlack);
    } else {
        // A square with a letter goes back to green, so deselecting it does not make it look
        // unsolved.
        setFrame(GREEN);
    }
}

void GridCell::removeAnimSprite() {
    setFrame(WHITE_NS);
    // Must follow setFrame, which would reset this green tint to white.
    setColor(eng::Color3B{125, 190, 34});
    if (animSprite_) {
        animSprite_->removeFromParent();
        animSprite_ = nullptr;
    }
}

void GridCell::addChest() {
    // The flag is set even if a letter is already there; only the picture is left out in that
    // case.
    chest_ = true;
    if (!isEmpty()) return;
    eng::Ptr<eng::Sprite> s = eng::Sprite::createWithSpriteFrameName("chest_with_outline.png");
    if (!s) return;
    s->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    s->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    s->setScale(0.9f);
    // The name is what setAlphabet searches for when it removes the picture.
    addChild(s.get(), 0, std::string("chest"));
}

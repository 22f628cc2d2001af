// GridCell.h: one square of the crossword board: its letter, look, word-start numbers and chest.
#pragma once
#include "engine/nodes/Sprite.h"

// Keeps what one board square shows and knows: its letter, frame, word-start numbers, chest and
// hint mark, with the labels and sprite drawn on it. The board code looks up the cells of a word,
// asks isEmpty() which still need a letter and fills those with setAlphabet(). A letter exposed by
// a hint is marked with setHintUsed(), so that it can be emptied and placed again once the word is
// answered.
class MpbLabel;

class GridCell : public eng::Sprite {
public:
    enum FRAME_COLOR { WHITE = 0, DARK = 1, PURPLE = 2, GREEN = 3, WHITE_NS = 4 };

    static eng::Ptr<GridCell> create(eng::Vec2 position);
    bool init(eng::Vec2 position);
    const char* getClassName() const override { return "GridCell"; }
    void describe(eng::NodeFields& out) const override;

    void setAlphabet(char letter, bool green);
    char getAlphabet() const { return alphabet_; }
    void setFrame(FRAME_COLOR color);
    void setInactive(bool inactive);
    bool isInactive() const { return inactive_; }
    void setAcrossBadge(int wordNum, int tag);
    void setDownBadge(int wordNum, int tag);
    void setBadge(int tag);
    bool isEmpty() const { return alphabet_ == ' '; }
    void setEmpty();
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void removeAnimSprite();
    void addChest();

    int getAcrossWordNum() const { return acrossWordNum_; }
    int getDownWordNum() const { return downWordNum_; }
    bool getAcrossBadge() const { return acrossBadge_; }
    bool getDownBadge() const { return downBadge_; }
    eng::Vec2 getOriginalPosition() const { return originalPosition_; }
    bool getHintUsed() const { return hintUsed_; }
    void setHintUsed(bool used) { hintUsed_ = used; }
    bool getChest() const { return chest_; }
    eng::Sprite* getAnimSprite() const { return animSprite_.get(); }
    MpbLabel* getLetterLabel() const { return letterLabel_.get(); }
    MpbLabel* getBadgeLabel() const { return badgeLabel_.get(); }

    static const char* frameName(FRAME_COLOR color);

protected:
    GridCell() = default;

    eng::Vec2 originalPosition_;
    // A space stands for no letter; isEmpty() tests for exactly this value.
    char alphabet_ = ' ';
    bool inactive_ = true;
    bool selected_ = false;
    // Stays -1 until a word number is given. GridScene::findWordTags() reads a number only where
    // the matching badge flag is set.
    int acrossWordNum_ = -1;
    int downWordNum_ = -1;
    bool acrossBadge_ = false;
    bool downBadge_ = false;
    bool hintUsed_ = false;
    bool chest_ = false;
    eng::Ptr<MpbLabel> letterLabel_;
    eng::Ptr<MpbLabel> badgeLabel_;
    eng::Ptr<eng::Sprite> animSprite_;
};

// ClueDescription.h: a picture clue told in words, for players who cannot make out the picture:
// a long press on the clue (or the Tab key) shows the description the level file carries.
#pragma once
#include <string>

#include "app/MpbLabel.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Node.h"
#include "engine/nodes/Scale9Sprite.h"

class ClueView;

class ClueDescription {
public:
    // How long a finger rests on the clue before its words appear, and how far it may wander.
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kHoldSlack = 24.0f;

    // Creates the (hidden) panel over the clue and listens to touches on the host.
    bool build(eng::Node* host, const ClueView* clue, const eng::Size& visible, float scale);

    // The clue of a new word was loaded: its description, empty for text clues; hides the panel.
    void setDescription(const std::string& text);
    const std::string& getDescription() const { return text_; }
    // A picture clue with words to show.
    bool isAvailable() const;

    void show();
    void hide();
    bool isShowing() const { return showing_; }
    // Tab toggles the words; true when the key was used.
    bool handleKey(eng::EventKeyboard::KeyCode code);

    eng::Scale9Sprite* panel() const { return panel_.get(); }
    MpbLabel* label() const { return label_.get(); }

private:
    bool touchBegan(eng::Touch* t);
    void cancelHold();

    eng::Node* host_ = nullptr;
    const ClueView* clue_ = nullptr;
    eng::Ptr<eng::Scale9Sprite> panel_;
    eng::Ptr<MpbLabel> label_;
    eng::Ptr<eng::EventListenerTouchOneByOne> listener_;
    std::string text_;
    bool showing_ = false;
    bool holding_ = false;
    bool dismissOnRelease_ = false;
    eng::Vec2 holdStart_;
};

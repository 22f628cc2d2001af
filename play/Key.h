// Key.h: one of the sixteen letter keys of the question screen.
#pragma once
#include <string>

#include "app/MpbLabel.h"
#include "engine/nodes/Sprite.h"

class Key : public eng::Sprite {
public:
    static eng::Ptr<Key> createKey();
    const char* getClassName() const override { return "Key"; }
    void describe(eng::NodeFields& out) const override;

    bool initOptions();

    virtual eng::Vec2 getInitialPoint() const { return initialPoint_; }
    virtual void setInitialPoint(eng::Vec2 p) { initialPoint_ = p; }
    virtual bool getBusy() const { return busy_; }
    virtual void setBusy(bool b) { busy_ = b; }
    virtual bool getExposed() const { return exposed_; }
    virtual void setExposed(bool b) { exposed_ = b; }
    virtual bool getRemoved() const { return removed_; }
    virtual void setRemoved(bool b) { removed_ = b; }

    void changeLetter(const std::string& letter);
    const std::string& getLetter() const { return letter_; }
    MpbLabel* getLabelLetter() const { return label_.get(); }
    int getMovedAnswerKeyPosition() const { return moved_; }
    void setMovedAnswerKeyPosition(int p) { moved_ = p; }
    // Back to the keyboard look of a fresh question (hidden letter, green-key-00).
    void reset();
    void changeColor(const eng::Color3B& c);
    void onPress(bool) {}

    // Pauses or resumes this key's touch listener (exposed keys cannot be taken back).
    void pauseTouches();
    void resumeTouches();

private:
    Key() = default;

    std::string letter_ = "^";
    eng::Ptr<MpbLabel> label_;
    eng::Vec2 initialPoint_;
    int moved_ = -1;
    bool busy_ = false;
    bool exposed_ = false;
    bool removed_ = false;
};

// AnswerKey.h: one answer slot of the question screen (a nine-slice slot picture).
#pragma once
#include <string>

#include "engine/nodes/Scale9Sprite.h"

// The slot is a node carrying a nine-slice picture so that frame animations (which set the
// frame through the sprite-frame hook) restyle the slot while it keeps its square size.
class AnswerKey : public eng::Node {
public:
    static eng::Ptr<AnswerKey> createAnswerKey(const std::string& value, float size);
    const char* getClassName() const override { return "AnswerKey"; }
    void describe(eng::NodeFields& out) const override;

    void setSpriteFrameRef(eng::Ref* frame) override;
    eng::Ref* getSpriteFrameRef() const override;
    bool setSpriteFrame(const std::string& name);
    std::string getFrameName() const;
    void setContentSize(const eng::Size& s) override;
    eng::Scale9Sprite* getPicture() const { return picture_.get(); }

    virtual int getNumber() const { return number_; }
    virtual void setNumber(int n) { number_ = n; }
    virtual std::string getValue() const { return value_; }
    virtual void setValue(const std::string& v) { value_ = v; }
    virtual std::string getCH() const { return ch_; }
    virtual void setCH(const std::string& c) { ch_ = c; }

    void initOptions(const std::string& value) { value_ = value; }
    bool occupy(const std::string& letter);
    void unOccupy();
    bool isOccupied() const { return occupied_; }
    bool isCorrect() const { return ch_ == value_; }
    std::string getCorrectValue() const { return value_; }
    void restore(const std::string& letter, bool occupied);

private:
    AnswerKey() = default;

    eng::Ptr<eng::Scale9Sprite> picture_;
    std::string value_;
    std::string ch_ = "^";
    bool occupied_ = false;
    int number_ = 0;
};

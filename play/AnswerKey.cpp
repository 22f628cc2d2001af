// AnswerKey.cpp: the answer slot: its letter, its correct value and its picture.
#include "play/AnswerKey.h"

#include "engine/render/SpriteFrameCache.h"

// Builds a slot around a nine-slice picture and tracks the letter placed in it against the correct
// value. The picture is created before setContentSize, because that override passes the size on to
// it; frame changes then reapply the slot's size. A letter enters through occupy and leaves
// through unOccupy, while restore sets both fields directly. Gives null when the picture frame is
// missing.
eng::Ptr<AnswerKey> AnswerKey::createAnswerKey(const std::string& value, float size) {
    eng::Ptr<AnswerKey> a(new AnswerKey());
    a->picture_ = eng::Scale9Sprite::createWithSpriteFrameName("white-key-00.png");
    if (!a->picture_) return nullptr;
    a->picture_->setCenterRectNormalized(eng::Rect(0.2f, 0.2f, 0.2f, 0.2f));
    a->picture_->setAnchorPoint(eng::Vec2(0, 0));
    a->addChild(a->picture_.get());
    a->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    a->setContentSize(eng::Size(size, size));
    a->value_ = value;
    return a;
}

void AnswerKey::describe(eng::NodeFields& out) const {
    Node::describe(out);
    out["frame"] = getFrameName();
    out["value"] = value_;
    out["ch"] = ch_;
    out["occupied"] = occupied_ ? "true" : "false";
}

void AnswerKey::setContentSize(const eng::Size& s) {
    Node::setContentSize(s);
    if (picture_) picture_->setPreferredSize(s);
}

void AnswerKey::setSpriteFrameRef(eng::Ref* frame) {
    // A frame keeps the slot's size: the nine-slice picture is stretched to it again.
    if (picture_) {
        picture_->setSpriteFrameRef(frame);
        picture_->setPreferredSize(getContentSize());
    }
}

eng::Ref* AnswerKey::getSpriteFrameRef() const { return picture_ ? picture_->getSpriteFrameRef() : nullptr; }

bool AnswerKey::setSpriteFrame(const std::string& name) {
    // On failure the picture's size is left alone.
    if (!picture_ || !picture_->setSpriteFrame(name)) return false;
    picture_->setPreferredSize(getContentSize());
    return true;
}

std::string AnswerKey::getFrameName() const {
    if (!picture_) return "";
    eng::NodeFields f;
    // The frame name is read back from the picture's own description; without a "frame" entry the
    // answer is empty.
    picture_->describe(f);
    auto it = f.find("frame");
    return it == f.end() ? "" : it->second;
}

bool AnswerKey::occupy(const std::string& letter) {
    // A taken slot refuses a second letter until unOccupy has run.
    if (occupied_) return false;
    ch_ = letter;
    occupied_ = true;
    return true;
}

void AnswerKey::unOccupy() {
    // isCorrect compares only the letter with the value and ignores occupied_, so the old letter
    // must not stay behind.
    ch_ = "^";
    occupied_ = false;
}

void AnswerKey::restore(const std::string& letter, bool occupied) {
    ch_ = letter;
    occupied_ = occupied;
}

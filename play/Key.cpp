// Key.cpp: the letter key sprite and its label.
#include "play/Key.h"

#include <cctype>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

// The sprite frame must load first, since initOptions() centres the label by the content size. If
// either step fails the caller gets null, never a key without a label.
eng::Ptr<Key> Key::createKey() {
    eng::Ptr<Key> k(new Key());
    if (!k->initWithSpriteFrameName("green-key-00.png") || !k->initOptions()) return nullptr;
    return k;
}

bool Key::initOptions() {
    // Prefers the bitmap font and falls back to TTF. The other methods use label_ without a check,
    // so having neither fails the creation.
    label_ = MpbLabel::create("", 39, MpbLabel::BMF);
    if (!label_) label_ = MpbLabel::create("", 39, MpbLabel::TTF);
    if (!label_) return false;
    label_->setColor(eng::Color3B(255, 255, 255));
    label_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(label_.get());
    return true;
}

void Key::describe(eng::NodeFields& out) const {
    Sprite::describe(out);
    out["letter"] = letter_;
    out["moved"] = std::to_string(moved_);
    out["exposed"] = exposed_ ? "true" : "false";
    out["removed"] = removed_ ? "true" : "false";
    out["busy"] = busy_ ? "true" : "false";
}

// Only the label is upper-cased. letter_ keeps the case it was given, so "q" is stored and "Q"
// shown.
void Key::changeLetter(const std::string& letter) {
    letter_ = letter;
    std::string up = letter;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label_->setString(up);
}

// Actions stop first, so that none still running can overwrite the values set below. The letter
// and the initial point are kept, and touches resume in case the key had been paused as exposed.
void Key::reset() {
    stopAllActions();
    label_->stopAllActions();
    setSpriteFrame("green-key-00.png");
    setScale(1);
    setPosition(initialPoint_);
    moved_ = -1;
    setVisible(true);
    label_->setOpacity(80);
    label_->setScale(label_->getMpbScale());
    label_->setVisible(false);
    label_->setColor(eng::Color3B(255, 255, 255));
    busy_ = false;
    exposed_ = false;
    removed_ = false;
    resumeTouches();
}

void Key::changeColor(const eng::Color3B& c) { label_->setColor(c); }

void Key::pauseTouches() { eng::Director::getInstance()->getEventDispatcher()->pauseEventListenersForTarget(this); }

void Key::resumeTouches() { eng::Director::getInstance()->getEventDispatcher()->resumeEventListenersForTarget(this); }

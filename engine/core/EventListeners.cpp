// EventListeners.cpp: factories and clones of the listener kinds.
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"

namespace eng {

// Builds touch, keyboard and custom listeners and copies existing ones. Each clone starts from a
// new object and takes over the callbacks and the enabled flag, while registration state, node and
// priority stay at their defaults, so the copy can be registered separately.
Ptr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return Ptr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}

Ptr<EventListener> EventListenerTouchOneByOne::clone() const {
    auto* c = new EventListenerTouchOneByOne();
    c->onTouchBegan = onTouchBegan;
    c->onTouchMoved = onTouchMoved;
    c->onTouchEnded = onTouchEnded;
    c->onTouchCancelled = onTouchCancelled;
    // The claimed touch ids are left behind: they belong to touches the original is following, so
    // the copy starts with none.
    c->swallow_ = swallow_;
    c->setEnabled(isEnabled());
    return Ptr<EventListener>(c);
}

Ptr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return Ptr<EventListenerKeyboard>(new EventListenerKeyboard());
}

Ptr<EventListener> EventListenerKeyboard::clone() const {
    auto* c = new EventListenerKeyboard();
    c->onKeyPressed = onKeyPressed;
    c->onKeyReleased = onKeyReleased;
    // Cloning a disabled listener gives a disabled one; the paused flag is not carried over.
    c->setEnabled(isEnabled());
    return Ptr<EventListener>(c);
}

Ptr<EventListenerCustom> EventListenerCustom::create(const std::string& eventName,
                                                     std::function<void(EventCustom*)> callback) {
    return Ptr<EventListenerCustom>(new EventListenerCustom(eventName, std::move(callback)));
}

Ptr<EventListener> EventListenerCustom::clone() const {
    // callback_ is copied, not moved, because this listener keeps using its own.
    auto* c = new EventListenerCustom(getListenerID(), callback_);
    c->setEnabled(isEnabled());
    return Ptr<EventListener>(c);
}

}  // namespace eng

// EventListenerKeyboard.h: key presses and releases (the back key arrives as KEY_BACK).
#pragma once
#include <functional>

#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListener.h"

namespace eng {

// Holds two optional key callbacks under one shared listener id; callers fill in the public
// callbacks after create().
class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__keyboard";
    static Ptr<EventListenerKeyboard> create();
    Ptr<EventListener> clone() const override;
    // One callback is enough; the other may stay empty, so it has to be tested before it is
    // called.
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
};

}  // namespace eng

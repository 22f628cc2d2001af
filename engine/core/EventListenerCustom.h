// EventListenerCustom.h: receives the custom events of one name.
#pragma once
#include <functional>
#include <string>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListener.h"

namespace eng {

// Pairs an event name with one callback; the name becomes the base class's listener id, which ties
// the listener to events of that name. Outside code gets instances through create() or clone(),
// since the constructor is private.
class EventListenerCustom : public EventListener {
public:
    static Ptr<EventListenerCustom> create(const std::string& eventName,
                                           std::function<void(EventCustom*)> callback);
    Ptr<EventListener> clone() const override;
    // An empty std::function converts to false.
    bool checkAvailable() const override { return static_cast<bool>(callback_); }
    const std::string& getEventName() const { return getListenerID(); }

private:
    friend class EventDispatcher;
    EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> cb)
        : EventListener(Type::CUSTOM, name), callback_(std::move(cb)) {}
    std::function<void(EventCustom*)> callback_;
};

}  // namespace eng

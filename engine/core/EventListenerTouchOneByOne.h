// EventListenerTouchOneByOne.h: gets touches one at a time. A listener claims a touch by
// returning true from onTouchBegan and then alone (with other claimants) gets its moved, ended
// or cancelled calls; with swallowing on, a claimed touch reaches no listener after it.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/EventListener.h"

namespace eng {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__touch_one_by_one";
    static Ptr<EventListenerTouchOneByOne> create();
    Ptr<EventListener> clone() const override;
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}
    bool swallow_ = false;
    std::vector<int> claimed_;  // ids of the touches this listener claimed
};

}  // namespace eng

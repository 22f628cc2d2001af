// EventTouch.h: the event passed with a touch to one-by-one touch listeners.
#pragma once
#include "engine/core/Event.h"

namespace eng {

class Touch;

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(EventCode code, Touch* touch) : Event(Type::TOUCH), code_(code), touch_(touch) {}
    EventCode getEventCode() const { return code_; }
    Touch* getTouch() const { return touch_; }

private:
    EventCode code_;
    Touch* touch_;
};

}  // namespace eng

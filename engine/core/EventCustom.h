// EventCustom.h: an event known by name, carrying an untyped pointer the sender owns.
#pragma once
#include <string>

#include "engine/core/Event.h"

namespace eng {

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::CUSTOM), name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }

private:
    std::string name_;
    void* userData_;
};

}  // namespace eng

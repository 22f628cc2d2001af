// Touch.h: one finger (or the mouse) on the screen, in design units.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Touch : public Ref {
public:
    Touch(int id, Vec2 start) : id_(id), start_(start), prev_(start), loc_(start) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return loc_; }
    Vec2 getPreviousLocation() const { return prev_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return loc_ - prev_; }
    void moveTo(Vec2 p) {
        prev_ = loc_;
        loc_ = p;
    }

private:
    int id_;
    Vec2 start_, prev_, loc_;
};

}  // namespace eng

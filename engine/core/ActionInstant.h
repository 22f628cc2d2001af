// ActionInstant.h: actions that act once and are done: calls, visibility, place, remove.
#pragma once
#include <functional>

#include "engine/core/Action.h"
#include "engine/core/Types.h"

namespace eng {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;

protected:
    void execute() override;
    std::function<void()> fn_;
};

// Calls fn with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;

protected:
    void execute() override;
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;

protected:
    void execute() override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;

protected:
    void execute() override;
};

class Place : public ActionInstant {
public:
    static Place* create(Vec2 pos);
    Place* clone() const override;

protected:
    void execute() override;
    Vec2 pos_;
};

// Removes the target from its parent (with cleanup by default, which stops its actions).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;

protected:
    void execute() override;
    bool cleanup_ = true;
};

}  // namespace eng

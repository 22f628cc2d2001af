// Event.h: the base of dispatched events: its kind, the node of the listener being called,
// and propagation control.
#pragma once

namespace eng {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // No listener after the current one gets this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the scene-graph listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace eng

// EventListener.h: the base of listeners: kind, enabled/paused state and registration.
//
// A listener is registered once, either with a node (scene-graph priority: it goes with the
// node, paused while the node is not running, removed when the node is cleaned up) or with a
// fixed priority. To listen on a second node, register a clone().
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"

namespace eng {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };

    Type getType() const { return type_; }
    // Listeners of one id receive the same events: one id for touches, one for keys, the event
    // name for custom events.
    const std::string& getListenerID() const { return id_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    // A fresh, unregistered copy with the same callbacks and settings.
    virtual Ptr<EventListener> clone() const = 0;
    // False when the listener has no callback at all (then it cannot be added).
    virtual bool checkAvailable() const { return true; }

protected:
    EventListener(Type t, std::string id) : type_(t), id_(std::move(id)) {}

private:
    friend class EventDispatcher;
    Type type_;
    std::string id_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t serial_ = 0;
};

}  // namespace eng

// EventDispatcher.h: delivers touches, keys and custom events to listeners in priority order.
//
// Order for one event: fixed priorities below 0 (lowest first), then scene-graph listeners
// (the node drawn on top in the last visit first), then fixed priorities 0 and up. Listeners of
// equal rank go in registration order. Disabled or paused listeners are skipped. Each dispatch
// works on a snapshot, so listeners may be added or removed from inside a callback (a listener
// added there first hears the next event; one removed there hears nothing more).
// Input from the desktop program or the automation driver is queued and dispatched, in order,
// at the start of the next frame; ESCAPE is delivered as BACK.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

namespace eng {

class Event;
class EventListenerCustom;
class Node;

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // False (and nothing registered) for a null, already registered or callback-less listener.
    bool addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is allowed and ranks after the scene-graph listeners.
    bool addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A fixed-priority (1) custom listener; the dispatcher holds it.
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(class EventCustom*)> cb);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    bool hasEventListener(const std::string& listenerID) const;
    size_t listenerCount() const { return listeners_.size(); }

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // Input entry points (design units); queued until dispatchQueuedInput.
    void touchBegan(int id, Vec2 design);
    void touchMoved(int id, Vec2 design);
    void touchEnded(int id, Vec2 design);
    void touchCancelled(int id, Vec2 design);
    void keyPressed(EventKeyboard::KeyCode code);
    void keyReleased(EventKeyboard::KeyCode code);
    // Called by the director at the start of each frame.
    void dispatchQueuedInput();
    void clearQueuedInput() { queue_.clear(); }
    bool hasQueuedInput() const { return !queue_.empty(); }
    // Touches down right now.
    size_t activeTouchCount() const { return touches_.size(); }

private:
    enum class InputKind { Began, Moved, Ended, Cancelled, KeyDown, KeyUp };
    struct Input {
        InputKind kind;
        int id = 0;
        Vec2 pos;
        EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_NONE;
    };

    bool addListener(EventListener* l);
    std::vector<Ptr<EventListener>> sortedListeners(const std::string& id) const;
    void dispatchTouch(InputKind kind, int id, Vec2 pos);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);
    static bool callable(const EventListener* l);
    void forNode(Node* node, bool recursive, const std::function<void(EventListener*)>& fn);

    std::vector<Ptr<EventListener>> listeners_;  // registration order
    std::unordered_map<Node*, std::vector<EventListener*>> byNode_;
    std::unordered_map<int, Ptr<Touch>> touches_;
    std::vector<Input> queue_;
    uint64_t serial_ = 0;
    bool enabled_ = true;
};

}  // namespace eng

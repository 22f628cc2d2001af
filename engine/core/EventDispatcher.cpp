// EventDispatcher.cpp: listeners in a registration-ordered vector, sorted per dispatch.
#include "engine/core/EventDispatcher.h"

#include <algorithm>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Node.h"

namespace eng {

// Routes queued touches and keys, and custom events, to listeners. One owning vector keeps them in
// registration order, and byNode_ indexes them by node through raw pointers, so adding and
// removing must keep both in step. A dispatch walks a sorted copy that holds references, which
// lets callbacks add or remove listeners meanwhile. Input calls only fill a queue;
// dispatchQueuedInput() replays it, sending keys through dispatchEvent() and touches through
// dispatchTouch(), where each listener's claimed_ list decides who hears about a finger after it
// goes down.
bool EventDispatcher::addListener(EventListener* l) {
    if (!l || l->registered_ || !l->checkAvailable()) return false;
    l->registered_ = true;
    l->serial_ = ++serial_;
    listeners_.emplace_back(l);
    return true;
}

bool EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node || !listener || listener->registered_) return false;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    if (!addListener(listener)) {
        listener->node_ = nullptr;
        return false;
    }
    // Added to a node that is not running, a listener starts paused and gets no calls until
    // resumeEventListenersForTarget() clears the flag.
    listener->paused_ = !node->isRunning();
    byNode_[node].push_back(listener);
    return true;
}

bool EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->registered_) return false;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->paused_ = false;
    return addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> cb) {
    Ptr<EventListenerCustom> l = EventListenerCustom::create(name, std::move(cb));
    // Priority 1 places the listener in the last group, after the scene-graph ones. The returned
    // pointer is borrowed: the reference in listeners_ is what keeps it alive.
    if (!addEventListenerWithFixedPriority(l.get(), 1)) return nullptr;
    return l.get();
}

void EventDispatcher::removeEventListener(EventListener* l) {
    if (!l || !l->registered_) return;
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Ptr<EventListener>& p) { return p.get() == l; });
    if (it == listeners_.end()) return;
    // Holds the listener until the function returns, so it is not destroyed in the middle of the
    // erase when the vector had the last reference.
    Ptr<EventListener> keep = *it;
    // A dispatch in progress walks its own sorted copy; clearing this flag makes callable() fail
    // there, so a removed listener gets no further calls.
    l->registered_ = false;
    if (l->type_ == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(l)->claimed_.clear();
    if (Node* n = l->node_) {
        auto bn = byNode_.find(n);
        if (bn != byNode_.end()) {
            auto& v = bn->second;
            v.erase(std::remove(v.begin(), v.end(), l), v.end());
            // Empty entries go, because the count() tests elsewhere take a present key to mean
            // that the node has listeners.
            if (v.empty()) byNode_.erase(bn);
        }
        l->node_ = nullptr;
    }
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Collected first, since removeEventListener() erases from listeners_ and would invalidate a
    // loop over it.
    std::vector<EventListener*> doomed;
    for (auto& l : listeners_)
        if (l->type_ == type) doomed.push_back(l.get());
    for (auto* l : doomed) removeEventListener(l);
}

void EventDispatcher::forNode(Node* node, bool recursive, const std::function<void(EventListener*)>& fn) {
    if (!node) return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        // A copy, because fn may remove the listener, which edits or erases this very entry.
        std::vector<EventListener*> mine = it->second;
        for (auto* l : mine) fn(l);
    }
    if (recursive)
        for (auto& c : node->getChildren()) forNode(c.get(), true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!recursive && !byNode_.count(node)) return;
    forNode(node, recursive, [this](EventListener* l) { removeEventListener(l); });
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> doomed;
    for (auto& l : listeners_)
        if (l->type_ == EventListener::Type::CUSTOM && l->id_ == name) doomed.push_back(l.get());
    for (auto* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> doomed;
    for (auto& l : listeners_) doomed.push_back(l.get());
    for (auto* l : doomed) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!recursive && !byNode_.count(node)) return;
    forNode(node, recursive, [](EventListener* l) { l->paused_ = true; });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!recursive && !byNode_.count(node)) return;
    forNode(node, recursive, [](EventListener* l) { l->paused_ = false; });
}

bool EventDispatcher::hasEventListener(const std::string& id) const {
    for (auto& l : listeners_)
        if (l->id_ == id) return true;
    return false;
}

bool EventDispatcher::callable(const EventListener* l) { return l->registered_ && l->enabled_ && !l->paused_; }

std::vector<Ptr<EventListener>> EventDispatcher::sortedListeners(const std::string& id) const {
    std::vector<Ptr<EventListener>> out;
    for (auto& l : listeners_)
        if (l->id_ == id) out.push_back(l);
    // Rank: fixed < 0, then scene graph by draw order (top first), then fixed >= 0.
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    // Example: fixed -1, nodes with draw orders 7 and 3, and fixed 0 and 5 are called in the order
    // -1, 7, 3, 0, 5. Ties go to the lower serial, the earlier registration.
    std::stable_sort(out.begin(), out.end(), [&](const Ptr<EventListener>& a, const Ptr<EventListener>& b) {
        int ga = group(a.get()), gb = group(b.get());
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            unsigned da = a->node_->getDrawOrder(), db = b->node_->getDrawOrder();
            if (da != db) return da > db;
        } else if (a->fixedPriority_ != b->fixedPriority_) {
            return a->fixedPriority_ < b->fixedPriority_;
        }
        return a->serial_ < b->serial_;
    });
    return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !enabled_) return;
    std::string id;
    switch (event->getType()) {
        case Event::Type::CUSTOM: id = static_cast<EventCustom*>(event)->getEventName(); break;
        case Event::Type::KEYBOARD: id = EventListenerKeyboard::LISTENER_ID; break;
        case Event::Type::TOUCH: {
            // Touch events go through the input entry points, which track claims.
            return;
        }
    }
    for (auto& l : sortedListeners(id)) {
        // Tested at each step rather than while sorting, since an earlier callback may have
        // paused, disabled or removed this listener.
        if (!callable(l.get())) continue;
        event->setCurrentTarget(l->node_);
        if (l->type_ == EventListener::Type::CUSTOM) {
            auto* c = static_cast<EventListenerCustom*>(l.get());
            if (c->callback_) c->callback_(static_cast<EventCustom*>(event));
        } else if (l->type_ == EventListener::Type::KEYBOARD) {
            auto* k = static_cast<EventListenerKeyboard*>(l.get());
            auto* e = static_cast<EventKeyboard*>(event);
            auto& cb = e->isPressed() ? k->onKeyPressed : k->onKeyReleased;
            if (cb) cb(e->getKeyCode(), event);
        }
        if (event->isStopped()) break;
    }
    // The event belongs to the caller and may outlive this call, so no node pointer is left in it.
    event->setCurrentTarget(nullptr);
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack and delivery is finished on return, so a listener must not keep
    // the pointer.
    EventCustom e(name, userData);
    dispatchEvent(&e);
}

// ---- input ----

void EventDispatcher::touchBegan(int id, Vec2 p) { queue_.push_back({InputKind::Began, id, p}); }
void EventDispatcher::touchMoved(int id, Vec2 p) { queue_.push_back({InputKind::Moved, id, p}); }
void EventDispatcher::touchEnded(int id, Vec2 p) { queue_.push_back({InputKind::Ended, id, p}); }
void EventDispatcher::touchCancelled(int id, Vec2 p) { queue_.push_back({InputKind::Cancelled, id, p}); }

void EventDispatcher::keyPressed(EventKeyboard::KeyCode code) {
    // Both key handlers fold Escape into Back, so a press and its release reach listeners under
    // the same code.
    if (code == EventKeyboard::KeyCode::KEY_ESCAPE) code = EventKeyboard::KeyCode::KEY_BACK;
    Input in{InputKind::KeyDown, 0, Vec2(), code};
    queue_.push_back(in);
}

void EventDispatcher::keyReleased(EventKeyboard::KeyCode code) {
    if (code == EventKeyboard::KeyCode::KEY_ESCAPE) code = EventKeyboard::KeyCode::KEY_BACK;
    Input in{InputKind::KeyUp, 0, Vec2(), code};
    queue_.push_back(in);
}

void EventDispatcher::dispatchQueuedInput() {
    // Input queued by a callback waits for the next frame.
    std::vector<Input> batch;
    batch.swap(queue_);
    for (auto& in : batch) {
        switch (in.kind) {
            case InputKind::KeyDown: dispatchKey(in.key, true); break;
            case InputKind::KeyUp: dispatchKey(in.key, false); break;
            default: dispatchTouch(in.kind, in.id, in.pos); break;
        }
    }
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    EventKeyboard e(code, pressed);
    dispatchEvent(&e);
}

// Follows one finger from down to up. Began creates its Touch and offers it to listeners; later
// kinds reach only those that hold the id in claimed_.
void EventDispatcher::dispatchTouch(InputKind kind, int id, Vec2 pos) {
    if (kind == InputKind::Began) {
        // A second "down" for a finger already down cancels the first.
        if (touches_.count(id)) dispatchTouch(InputKind::Cancelled, id, touches_[id]->getLocation());
        touches_[id] = make<Touch>(id, pos);
    }
    auto it = touches_.find(id);
    // Moves and ends for an id that never began, or has already finished, are dropped.
    if (it == touches_.end()) return;
    Ptr<Touch> touch = it->second;
    if (kind != InputKind::Began) touch->moveTo(pos);
    bool finishing = kind == InputKind::Ended || kind == InputKind::Cancelled;
    if (finishing) touches_.erase(id);

    using Code = EventTouch::EventCode;
    Code code = kind == InputKind::Began ? Code::BEGAN
              : kind == InputKind::Moved ? Code::MOVED
              : kind == InputKind::Ended ? Code::ENDED : Code::CANCELLED;
    EventTouch event(code, touch.get());

    for (auto& lp : sortedListeners(EventListenerTouchOneByOne::LISTENER_ID)) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(lp.get());
        if (kind == InputKind::Began) {
            if (!enabled_ || !callable(l)) continue;
            event.setCurrentTarget(l->node_);
            bool claimed = l->onTouchBegan && l->onTouchBegan(touch.get(), &event);
            // The callback may have removed its own listener, which empties claimed_; adding the
            // id now would leave a stale claim if it were registered again.
            if (claimed && l->registered_) {
                l->claimed_.push_back(id);
                // Listeners ranked below a swallower are not offered the touch and so cannot claim
                // it. If A claims without swallowing and B then swallows, C gets no call for this
                // finger.
                if (l->swallow_) break;
            }
        } else {
            auto c = std::find(l->claimed_.begin(), l->claimed_.end(), id);
            if (c == l->claimed_.end()) continue;
            // Released before the callable() test, so a paused or disabled listener does not hold
            // on to an id that a later finger may reuse.
            if (finishing) l->claimed_.erase(c);
            if (!enabled_ || !callable(l)) continue;
            event.setCurrentTarget(l->node_);
            auto& cb = kind == InputKind::Moved   ? l->onTouchMoved
                     : kind == InputKind::Ended   ? l->onTouchEnded
                                                  : l->onTouchCancelled;
            if (cb) cb(touch.get(), &event);
            // A move stops at the first active swallowing claimant. An ending carries on, so other
            // claimants can get their final call even if the draw order has changed since the
            // touch began.
            if (l->swallow_ && !finishing) break;
        }
        if (event.isStopped()) break;
    }
    if (finishing) {
        // A claimant skipped by an early stop still lets go of the touch.
        for (auto& l : listeners_)
            if (l->type_ == EventListener::Type::TOUCH_ONE_BY_ONE) {
                auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
                t->claimed_.erase(std::remove(t->claimed_.begin(), t->claimed_.end(), id), t->claimed_.end());
            }
    }
}

}  // namespace eng

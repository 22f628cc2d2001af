// ActionManager.h: runs the actions of every target once a frame (after the timers).
//
// Targets are stepped in the order they first got an action, their actions in the order they
// were run. An action started during the tick is first stepped in the next tick, so its time
// starts when it was started. Stopping or starting actions from inside an action (CallFunc,
// RemoveSelf) is safe. Targets are not retained: a node removes its actions when it is cleaned
// up or destroyed.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Action.h"

namespace eng {

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target now; paused applies to a target not yet known. An action
    // already running on another node is refused.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);

private:
    struct Slot {
        Ptr<Action> action;
        uint64_t bornTick = 0;
    };
    struct Entry {
        Node* target = nullptr;
        std::vector<Slot> slots;  // null action = removed, swept later
        bool paused = false;
        bool removed = false;
        size_t live = 0;
    };

    Entry* find(const Node* target) const;
    void removeSlot(Entry* e, size_t i);
    void sweep();
    void sweepIfIdle();

    std::vector<Entry*> order_;
    std::unordered_map<const Node*, Entry*> entries_;
    uint64_t tick_ = 0;
    bool updating_ = false;
    bool needSweep_ = false;
};

}  // namespace eng

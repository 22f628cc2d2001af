// Scheduler.h: timed callbacks per target (interval, repeat, delay, one-shot by key) and
// per-frame update hooks, ticked by the director once a frame before the actions.
//
// A timer is identified by (key, target). Scheduling an existing pair replaces it (its time
// starts again). Timers run in the order they were first scheduled; a timer scheduled during a
// tick first runs in the next tick. Unscheduling (or re-scheduling) inside a callback, even the
// running one, is safe. interval 0 runs every tick; repeat counts the runs after the first
// (REPEAT_FOREVER is endless); delay comes before the first run. Time left over past a firing
// carries to the next one, so timers stay exact on the virtual clock. Hooks run before timers,
// lower priority first. Paused targets keep their timers and hooks but skip them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // paused: pauses the target (a target already paused stays paused either way).
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback cb, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(cb), target, interval, REPEAT_FOREVER, 0, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    // Timers and the update hook of the target; also forgets its paused state.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Calls node->update(dt) every tick.
    void scheduleUpdate(Node* node, int priority, bool paused = false);
    void unscheduleUpdate(Node* node);
    bool isUpdateScheduled(Node* node) const;

    // Runs fn on the main thread at the start of the next frame (any thread).
    static void performFunctionInMainThread(std::function<void()> fn);

    // Scales every dt given to update (1 = normal).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    size_t timerCount() const;

private:
    struct Timer {
        Callback cb;
        void* target = nullptr;
        std::string key;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0;
        unsigned runs = 0;
        bool useDelay = false;
        bool removed = false;
        uint64_t bornTick = 0;
    };
    struct Hook {
        Node* node = nullptr;
        int priority = 0;
        bool removed = false;
        uint64_t bornTick = 0;
    };
    struct KeyHash {
        size_t operator()(const std::pair<void*, std::string>& k) const {
            return std::hash<void*>()(k.first) ^ (std::hash<std::string>()(k.second) * 31);
        }
    };

    void fire(const std::shared_ptr<Timer>& t, float dt);
    void removeTimer(const std::shared_ptr<Timer>& t);
    void sweep();

    std::vector<std::shared_ptr<Timer>> timers_;
    std::unordered_map<std::pair<void*, std::string>, std::shared_ptr<Timer>, KeyHash> byKey_;
    std::unordered_map<void*, int> timersPerTarget_;
    std::vector<Hook> hooks_;
    std::unordered_set<void*> paused_;
    uint64_t tick_ = 0;
    bool updating_ = false;
    bool needSweep_ = false;
    float timeScale_ = 1;
};

}  // namespace eng

// MainQueue.cpp: a mutex-guarded queue of closures plus an atomic task counter.
#include "engine/core/MainQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace eng {

namespace {
// Heap-allocated and never freed: workers of static singletons may post during static
// destruction, after a function-local static queue would already be gone.
struct State {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::vector<std::function<void()>> held;  // posted after close(), never run
    std::atomic<int> inFlight{0};
    bool closed = false;
};
State& state() {
    static State* s = new State();
    return *s;
}
std::mutex& mtx() { return state().mutex; }
std::vector<std::function<void()>>& queue() { return state().queue; }
std::atomic<int>& inFlight() { return state().inFlight; }
}  // namespace

void MainQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mtx());
    // After close the closure is kept, not destroyed here: it may hold things only the main
    // thread may release.
    (state().closed ? state().held : queue()).push_back(std::move(fn));
}

void MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mtx());
        if (state().closed) return;
        batch.swap(queue());
    }
    for (auto& fn : batch) fn();
}

void MainQueue::close() {
    std::lock_guard<std::mutex> lock(mtx());
    state().closed = true;
}

bool MainQueue::isClosed() {
    std::lock_guard<std::mutex> lock(mtx());
    return state().closed;
}

void MainQueue::beginTask() { inFlight().fetch_add(1); }

void MainQueue::endTask() {
    // Never below zero, even if a worker ends a task it did not begin.
    int n = inFlight().load();
    while (n > 0 && !inFlight().compare_exchange_weak(n, n - 1)) {
    }
}

int MainQueue::tasksInFlight() { return inFlight().load(); }

bool MainQueue::empty() {
    std::lock_guard<std::mutex> lock(mtx());
    return queue().empty();
}

void MainQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mtx());
        dropped.swap(queue());
    }
    inFlight().store(0);
}

}  // namespace eng

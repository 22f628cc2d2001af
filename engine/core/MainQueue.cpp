// MainQueue.cpp: a mutex-guarded queue of closures plus an atomic task counter.
#include "engine/core/MainQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace eng {

namespace {
std::mutex& mtx() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
std::atomic<int>& inFlight() {
    static std::atomic<int> n{0};
    return n;
}
}  // namespace

void MainQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mtx());
    queue().push_back(std::move(fn));
}

void MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mtx());
        batch.swap(queue());
    }
    for (auto& fn : batch) fn();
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

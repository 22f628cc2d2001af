// MainQueue.h: work posted from any thread, run on the main thread at the start of each frame.
//
// Workers never touch nodes: they post their completion here. beginTask()/endTask() count
// asynchronous work in flight (a worker calls beginTask when it starts, posts its completion,
// and endTask runs after that completion), so the automation `settle` command can step frames
// until tasksInFlight() == 0 and empty() holds.
#pragma once
#include <functional>

namespace eng {

class MainQueue {
public:
    // Any thread.
    static void post(std::function<void()> fn);
    // Main thread: runs everything queued so far, in posting order. Work posted while draining
    // runs in the next drain, so a task that re-posts itself cannot stall a frame.
    static void drain();
    static void beginTask();
    static void endTask();
    static int tasksInFlight();
    static bool empty();
    // Drops queued work and zeroes the task count (tests and shutdown).
    static void clear();
    // At shutdown: later posts are held and never run, drain() runs nothing. The queue's
    // storage is never destroyed, so a worker that posts during exit is still safe.
    static void close();
    static bool isClosed();
};

}  // namespace eng

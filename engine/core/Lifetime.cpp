// Lifetime.cpp: ordered shutdown steps, run once by the program or by an exit handler.
#include "engine/core/Lifetime.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/core/MainQueue.h"

namespace eng {

namespace {

struct Steps {
    std::mutex mutex;
    std::vector<std::function<void()>> byStage[2];
    bool done = false;
};

// Never destroyed: an exit handler or a late worker may still look at it.
Steps& steps() {
    static Steps* s = new Steps();
    return *s;
}

}  // namespace

void Lifetime::atShutdown(Stage stage, std::function<void()> fn) {
    if (!fn) return;
    Steps& s = steps();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.done) return;
        s.byStage[int(stage)].push_back(std::move(fn));
    }
    // One exit handler per registration, each made after the singleton that registered: exit
    // runs handlers and static destructors in reverse order, so the latest handler, and with
    // it the whole shutdown, comes before the destructor of every registered singleton.
    std::atexit([] { Lifetime::shutdown(); });
}

void Lifetime::shutdown() {
    Steps& s = steps();
    std::vector<std::function<void()>> stages[2];
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.done) return;
        s.done = true;
        for (int i = 0; i < 2; ++i) stages[i].swap(s.byStage[i]);
    }
    for (auto& stage : stages)
        for (auto it = stage.rbegin(); it != stage.rend(); ++it) (*it)();
    // Nothing may run game code now: completions posted from here on are kept, never run.
    MainQueue::close();
}

bool Lifetime::isShuttingDown() {
    Steps& s = steps();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.done;
}

}  // namespace eng

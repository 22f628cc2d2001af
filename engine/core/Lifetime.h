// Lifetime.h: the one owner of the engine's singletons at exit, with a fixed shutdown order.
//
// Static objects die in the reverse order of their construction, which no one chooses: a
// worker thread of one singleton may still post into a queue another one already destroyed.
// Each singleton that owns a thread or outside state registers here when it is made, and
// shutdown() (called by the program before it returns, and at exit otherwise) stops every
// worker first and joins it, then releases the services, then the main-thread queue is
// closed. Registration is main-thread only.
#pragma once
#include <functional>

namespace eng {

class Lifetime {
public:
    enum class Stage {
        Workers = 0,   // stop and join threads; nothing they do afterwards reaches the game
        Services = 1,  // close files, databases, devices
    };
    static void atShutdown(Stage stage, std::function<void()> fn);
    // Runs every registered step, Workers before Services, the latest registered first
    // within a stage. Safe to call more than once; the later calls do nothing.
    static void shutdown();
    static bool isShuttingDown();
};

}  // namespace eng

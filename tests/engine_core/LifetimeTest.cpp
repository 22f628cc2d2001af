// LifetimeTest.cpp: the shutdown order of the engine's singletons, and the main queue after it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/Lifetime.h"
#include "engine/core/MainQueue.h"

using eng::Lifetime;
using eng::MainQueue;

namespace {

// Runs body in a child process that then exits normally (static destructors and exit
// handlers run); the child's exit status, or 100 + signal.
int inChild(void (*body)()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        std::exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Set by the destructor of the probe singleton; a plain global outlives every static object.
volatile bool gProbeDestroyed = false;

struct Probe {
    ~Probe() { gProbeDestroyed = true; }
};

}  // namespace

TEST(Lifetime, ShutdownComesBeforeTheDestructorOfASingletonMadeLater) {
    // A singleton registered early, and one made (and registered) later: exit must stop the
    // later one's work while it still exists.
    EXPECT_EQ(inChild([] {
                  Lifetime::atShutdown(Lifetime::Stage::Workers, [] {});
                  static Probe late;
                  (void)late;
                  Lifetime::atShutdown(Lifetime::Stage::Workers, [] {
                      if (gProbeDestroyed) ::_exit(3);
                  });
              }),
              0);
}

TEST(Lifetime, WorkersStopBeforeServicesAndTheQueueClosesLast) {
    EXPECT_EQ(inChild([] {
                  static std::string order;
                  Lifetime::atShutdown(Lifetime::Stage::Services, [] { order += "S"; });
                  Lifetime::atShutdown(Lifetime::Stage::Workers, [] {
                      order += "W1";
                      if (MainQueue::isClosed()) ::_exit(4);
                  });
                  Lifetime::atShutdown(Lifetime::Stage::Workers, [] { order += "W2"; });
                  Lifetime::shutdown();
                  Lifetime::shutdown();  // once only
                  if (order != "W2W1S") ::_exit(5);
                  if (!MainQueue::isClosed()) ::_exit(6);
              }),
              0);
}

TEST(Lifetime, AWorkerPostingDuringExitIsSafe) {
    // A thread that keeps posting while the process exits (the texture decoder at quit).
    EXPECT_EQ(inChild([] {
                  static std::atomic<bool> go{true};
                  std::thread([] {
                      while (go) MainQueue::post([] {});
                  }).detach();
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  Lifetime::atShutdown(Lifetime::Stage::Workers, [] { go = false; });
              }),
              0);
    MainQueue::clear();
}

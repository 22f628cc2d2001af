// SettingsCrashTest.cpp: a child writes and flushes bursts of keys and is SIGKILLed at a random
// moment; every key it reported flushed must be there, with its value, when the store reopens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "engine/services/SettingsStore.h"
#include "tests/common/TempDir.h"

using eng::SettingsStore;

namespace {

// The value written for key number i of a run: the type cycles so every kind is exercised.
std::string keyName(int run, int i) { return "r" + std::to_string(run) + "/" + std::to_string(i); }

void writeValue(SettingsStore& s, int run, int i) {
    const std::string k = keyName(run, i);
    switch (i % 4) {
    case 0: s.setIntegerForKey(k, i * 7 + run); break;
    case 1: s.setStringForKey(k, "value-" + std::to_string(i) + std::string(size_t(i % 97), '#')); break;
    case 2: s.setDoubleForKey(k, i * 0.25 + run); break;
    default: s.setBoolForKey(k, (i / 4) % 2 == 0); break;
    }
}

::testing::AssertionResult hasValue(SettingsStore& s, int run, int i) {
    const std::string k = keyName(run, i);
    if (!s.hasKey(k)) return ::testing::AssertionFailure() << k << " is missing";
    bool ok = true;
    switch (i % 4) {
    case 0: ok = s.getIntegerForKey(k, -1) == i * 7 + run; break;
    case 1: ok = s.getStringForKey(k) == "value-" + std::to_string(i) + std::string(size_t(i % 97), '#'); break;
    case 2: ok = s.getDoubleForKey(k, -1) == i * 0.25 + run; break;
    default: ok = s.getBoolForKey(k, (i / 4) % 2 != 0) == ((i / 4) % 2 == 0); break;
    }
    if (!ok) return ::testing::AssertionFailure() << k << " has the wrong value";
    return ::testing::AssertionSuccess();
}

// Child: bursts of 1-4 keys per flush; after each flush the count of keys flushed so far
// goes down the pipe. Never returns.
[[noreturn]] void childWriter(const std::string& path, int run, int fd) {
    SettingsStore s;
    if (!s.open(path)) _exit(3);
    s.setCheckpointThreshold(64);  // checkpoints do run during the bursts
    int next = 0;
    for (int burst = 0; next < 1000000; ++burst) {
        int n = 1 + burst % 4;
        for (int j = 0; j < n; ++j) writeValue(s, run, next++);
        if (!s.flush()) _exit(4);
        if (::write(fd, &next, sizeof next) != sizeof next) _exit(5);
    }
    _exit(0);
}

}  // namespace

TEST(SettingsCrash, FlushedKeysSurviveSigkill) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    std::mt19937 rng(20240611u);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    std::vector<int> flushed;  // per run: keys reported flushed
    constexpr int kRuns = 50;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childWriter(path, run, fds[1]);
        }
        ::close(fds[1]);
        // The child is killed anywhere: while opening, mid-burst, mid-commit or mid-checkpoint.
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
        int last = 0, v = 0;
        std::string buf;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) buf.append(chunk, size_t(n));
        ::close(fds[0]);
        for (size_t off = 0; off + sizeof v <= buf.size(); off += sizeof v) {
            std::memcpy(&v, buf.data() + off, sizeof v);
            last = v;
        }
        flushed.push_back(last);

        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        ASSERT_TRUE(s.getMovedAsidePath().empty()) << "the crash damaged the database";
        for (int i = 0; i < last; ++i) ASSERT_TRUE(hasValue(s, run, i));
        // The previous run's keys are still there after this crash too.
        if (run > 0) {
            for (int i = 0; i < flushed[size_t(run - 1)]; ++i) ASSERT_TRUE(hasValue(s, run - 1, i));
        }
    }
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    int total = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (int i = 0; i < flushed[size_t(run)]; ++i) ASSERT_TRUE(hasValue(s, run, i));
        total += flushed[size_t(run)];
    }
    // Most kills must land after some flushes, or the test shows nothing.
    EXPECT_GT(total, kRuns * 20);
    RecordProperty("flushed_keys", total);
}

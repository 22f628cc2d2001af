// SettingsFaultTest.cpp: a busy, unreadable or full file is kept and never reported as saved;
// only a damaged one is moved aside, and the player is told in each case.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/MainQueue.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "tests/common/TempDir.h"

using eng::SettingsStore;

namespace {

std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

int movedAsideCopies(const TempDir& dir) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

// Runs body in a child process whose files may not grow past limitBytes, as on a full disk
// (writes past it fail; SIGXFSZ is ignored). The child's exit code is body's result.
int withFileSizeLimit(long long limitBytes, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl{rlim_t(limitBytes), RLIM_INFINITY};  // the body may lift it again
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// What the player would be told, collected from the handler (run from the main queue).
struct Told {
    std::vector<std::pair<SettingsStore::Problem, std::string>> items;
    Told() {
        SettingsStore::setProblemHandler([this](SettingsStore::Problem p, const std::string& d) {
            items.emplace_back(p, d);
        });
    }
    ~Told() { SettingsStore::setProblemHandler(nullptr); }
    bool has(SettingsStore::Problem p) {
        eng::MainQueue::drain();
        for (auto& [q, d] : items)
            if (q == p) return true;
        return false;
    }
};

void fill(const std::string& path) {
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    s.setIntegerForKey("coins", 1234);
    s.setStringForKey("progress", "level 7");
    ASSERT_TRUE(s.flush());
}

// Another process's connection that holds the file locked until release().
struct LockHolder {
    sqlite3* db = nullptr;
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "UPDATE settings SET value=value WHERE key='coins';",
                     nullptr, nullptr, nullptr);
    }
    void release() {
        if (!db) return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~LockHolder() { release(); }
};

}  // namespace

TEST(SettingsFaults, BusyFileIsWaitedForAndKept) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    fill(path);
    LockHolder holder(path);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        holder.release();
    });
    SettingsStore s;
    const bool opened = s.open(path);
    releaser.join();
    ASSERT_TRUE(opened) << "the open waits for the lock";
    EXPECT_EQ(s.getIntegerForKey("coins"), 1234);
    EXPECT_EQ(movedAsideCopies(dir), 0);
    EXPECT_TRUE(s.getMovedAsidePath().empty());
}

TEST(SettingsFaults, FileBusyBeyondTheWaitIsLeftAloneAndNothingIsReportedKept) {
    TempDir dir;
    eng::FileUtils::getInstance()->setWritablePath(dir.path());
    const std::string path = dir / "settings.db";
    fill(path);
    Told told;
    {
        LockHolder holder(path);
        testing::internal::CaptureStderr();
        SettingsStore* s = SettingsStore::getInstance();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(movedAsideCopies(dir), 0) << "a healthy file is never moved aside";
        EXPECT_FALSE(s->isDurable());
        s->setIntegerForKey("coins", 1);
        EXPECT_EQ(s->getIntegerForKey("coins"), 1) << "the run goes on in memory";
        EXPECT_FALSE(s->flush()) << "a write that reaches no file is not reported as kept";
        EXPECT_TRUE(told.has(SettingsStore::Problem::CannotSave));
        SettingsStore::destroyInstance();
    }
    SettingsStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.getIntegerForKey("coins"), 1234);
    EXPECT_EQ(again.getStringForKey("progress"), "level 7");
}

TEST(SettingsFaults, FullDiskIsToldAndNotReportedKept) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    fill(path);
    const int result = withFileSizeLimit(1 << 20, [&] {
        Told told;
        SettingsStore s;
        if (!s.open(path)) return 1;
        // Far more than the disk has room for, in one flush.
        for (int i = 0; i < 600; ++i) s.setStringForKey("big" + std::to_string(i), std::string(4000, 'x'));
        s.setIntegerForKey("coins", 20);
        testing::internal::CaptureStderr();
        const bool kept = s.flush();
        testing::internal::GetCapturedStderr();
        if (kept) return 2;  // reported as kept
        if (!told.has(SettingsStore::Problem::CannotSave)) return 3;
        if (!s.getMovedAsidePath().empty()) return 4;
        if (s.getIntegerForKey("coins") != 20) return 5;  // the run still sees what it wrote
        // Once there is room again, the same writes are kept, and reported so.
        struct rlimit rl{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 7;
        if (!s.flush()) return 6;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(movedAsideCopies(dir), 0);
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    EXPECT_EQ(s.getIntegerForKey("coins"), 20);
    EXPECT_EQ(s.getStringForKey("big599"), std::string(4000, 'x'));
    EXPECT_EQ(s.getStringForKey("progress"), "level 7");
}

TEST(SettingsFaults, NoRoomForANewFileMeansNothingIsReportedKept) {
    TempDir dir;
    eng::FileUtils::getInstance()->setWritablePath(dir.path());
    const int result = withFileSizeLimit(0, [&] {
        testing::internal::CaptureStderr();
        SettingsStore* s = SettingsStore::getInstance();
        testing::internal::GetCapturedStderr();
        s->setIntegerForKey("coins", 5);
        if (s->getIntegerForKey("coins") != 5) return 1;  // the run itself goes on
        if (s->flush()) return 2;                         // but nothing is said to be kept
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(SettingsFaults, MovingADamagedFileAsideIsTold) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    { std::ofstream(path) << "not a database, just some text that is long enough to be a header......"; }
    Told told;
    SettingsStore s;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(s.open(path));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(told.has(SettingsStore::Problem::MovedAside));
    for (auto& [p, d] : told.items)
        if (p == SettingsStore::Problem::MovedAside) EXPECT_EQ(d, s.getMovedAsidePath());
    EXPECT_EQ(movedAsideCopies(dir), 1);
}

TEST(SettingsFaults, AProblemBeforeTheHandlerIsDeliveredWhenItIsSet) {
    eng::FileUtils::getInstance()->setWritablePath("/proc/no-such-dir/");
    testing::internal::CaptureStderr();
    SettingsStore::getInstance();
    testing::internal::GetCapturedStderr();
    Told told;  // set after the fact
    EXPECT_TRUE(told.has(SettingsStore::Problem::CannotSave));
    SettingsStore::destroyInstance();
}

TEST(SettingsFaults, WalStaysSmallThroughALongBurst) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    const std::string value(1500, 'v');
    long long largest = 0;
    // A burst with no pause, one flush per write, as a script of `set` lines makes.
    for (int i = 0; i < 15000; ++i) {
        s.setStringForKey("k" + std::to_string(i % 300), value + std::to_string(i));
        ASSERT_TRUE(s.flush());
        if (i % 500 == 0) {
            std::error_code ec;
            largest = std::max<long long>(largest, (long long)std::filesystem::file_size(path + "-wal", ec));
        }
    }
    EXPECT_LT(largest, 8LL << 20) << "the log is checkpointed and restarted during the burst";
}

// SettingsStoreTest.cpp: typed values, persistence, deletion, damaged files and checkpoints.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "tests/common/TempDir.h"

using eng::SettingsStore;

namespace {

// Binary mode keeps every byte, which the before-and-after comparison of damaged files needs. A
// file that cannot be opened reads as empty.
std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Truncates first, so no tail of a longer old file survives.
void writeFile(const std::string& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << s;
}

// Gives -1 when stat fails, so a missing file differs from an empty one.
long long fileSize(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// Counts databases, not files: names containing -wal or -shm, SQLite's side files, are skipped, so
// a damaged database moved together with them still counts once.
std::vector<std::string> corruptCopies(const TempDir& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string n = e.path().filename().string();
        if (n.rfind("settings.db.corrupt-", 0) == 0 && n.find("-wal") == std::string::npos &&
            n.find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    }
    return out;
}

// Each test gets a store already open on a new file in its own folder. Member order matters: path
// is built from dir, and store, declared last, is destroyed first, while its folder still exists.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(path)); }
    // Closing first makes the values that follow come from the file and not from the memory of the
    // earlier session.
    void reopen() {
        store.close();
        ASSERT_TRUE(store.open(path));
    }
    TempDir dir;
    std::string path = dir / "settings.db";
    SettingsStore store;
};

}  // namespace

TEST_F(SettingsStoreTest, TypedValuesRoundTripAcrossReopen) {
    // Given as three bytes, because the literal alone would end at the zero and hold just "a".
    const std::string withNul("a\0b", 3);
    store.setBoolForKey("b1", true);
    store.setBoolForKey("b0", false);
    store.setIntegerForKey("imax", std::numeric_limits<int>::max());
    store.setIntegerForKey("imin", std::numeric_limits<int>::min());
    // 2^40 does not fit in 32 bits, so narrowing anywhere on the way would lose it.
    store.setInteger64ForKey("i64", 1LL << 40);
    // This sum is not exactly 0.3 but about 0.30000000000000004; the exact comparison after
    // reopening fails if the value passes through shortened decimal text.
    store.setDoubleForKey("d", 0.1 + 0.2);
    store.setFloatForKey("f", 1.1f);
    store.setStringForKey("s", "héllo wörld \"quoted\"");
    store.setStringForKey("empty", "");
    store.setStringForKey("nul", withNul);
    ASSERT_TRUE(store.flush());
    reopen();
    EXPECT_TRUE(store.getBoolForKey("b1"));
    // The default is the opposite of the stored value, so a lost key cannot pass for a stored
    // false.
    EXPECT_FALSE(store.getBoolForKey("b0", true));
    EXPECT_EQ(store.getIntegerForKey("imax"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getIntegerForKey("imin"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.getInteger64ForKey("i64"), 1LL << 40);
    EXPECT_EQ(store.getDoubleForKey("d"), 0.1 + 0.2);
    EXPECT_EQ(store.getFloatForKey("f"), 1.1f);
    EXPECT_EQ(store.getStringForKey("s"), "héllo wörld \"quoted\"");
    EXPECT_TRUE(store.hasKey("empty"));
    // An empty string is a stored value: the default must not replace it.
    EXPECT_EQ(store.getStringForKey("empty", "def"), "");
    EXPECT_EQ(store.getStringForKey("nul"), withNul);
    EXPECT_EQ(store.typeOfKey("b1"), SettingsStore::Type::Bool);
    EXPECT_EQ(store.typeOfKey("imax"), SettingsStore::Type::Int);
    // Floats are kept as doubles. Widening a float is exact, so 1.1f compares equal when narrowed
    // again.
    EXPECT_EQ(store.typeOfKey("f"), SettingsStore::Type::Double);
    EXPECT_EQ(store.typeOfKey("s"), SettingsStore::Type::String);
}

TEST_F(SettingsStoreTest, MissingKeysGiveTheDefault) {
    EXPECT_FALSE(store.hasKey("nope"));
    EXPECT_EQ(store.typeOfKey("nope"), SettingsStore::Type::None);
    EXPECT_TRUE(store.getBoolForKey("nope", true));
    EXPECT_EQ(store.getIntegerForKey("nope", 42), 42);
    EXPECT_EQ(store.getDoubleForKey("nope", 2.5), 2.5);
    EXPECT_EQ(store.getFloatForKey("nope", 1.5f), 1.5f);
    EXPECT_EQ(store.getStringForKey("nope", "x"), "x");
    // With no default given, the fallback is 0 for numbers and an empty string for text.
    EXPECT_EQ(store.getIntegerForKey("nope"), 0);
    EXPECT_EQ(store.getStringForKey("nope"), "");
}

TEST_F(SettingsStoreTest, OverwriteChangesTheType) {
    store.setStringForKey("k", "text");
    store.setIntegerForKey("k", 7);
    EXPECT_EQ(store.typeOfKey("k"), SettingsStore::Type::Int);
    EXPECT_EQ(store.getIntegerForKey("k"), 7);
    // The second write replaces the entry under that name, type included, and adds no second one.
    EXPECT_EQ(store.allKeys(), std::vector<std::string>{"k"});
}

TEST_F(SettingsStoreTest, ReadsConvertBetweenKinds) {
    store.setIntegerForKey("int", 3);
    store.setDoubleForKey("dbl", 2.75);
    store.setStringForKey("numstr", "12");
    store.setStringForKey("word", "hello");
    store.setStringForKey("truestr", "true");
    store.setBoolForKey("flag", true);
    store.setDoubleForKey("huge", 1e300);
    EXPECT_EQ(store.getDoubleForKey("int"), 3.0);
    // Truncates toward zero: 2.75 reads as 2, not 3.
    EXPECT_EQ(store.getIntegerForKey("dbl"), 2);
    EXPECT_EQ(store.getIntegerForKey("numstr"), 12);
    // Text that is no number gives the caller's default, not 0.
    EXPECT_EQ(store.getIntegerForKey("word", -1), -1);
    EXPECT_EQ(store.getDoubleForKey("word", -1), -1);
    EXPECT_TRUE(store.getBoolForKey("truestr"));
    EXPECT_TRUE(store.getBoolForKey("int"));
    EXPECT_EQ(store.getIntegerForKey("flag"), 1);
    // A flag reads as the word "true" in text but as 1 in a number, one line above.
    EXPECT_EQ(store.getStringForKey("flag"), "true");
    EXPECT_EQ(store.getStringForKey("int"), "3");
    EXPECT_EQ(store.getStringForKey("dbl"), "2.75");
    // 1e300 is far outside the range of int, and casting it would be undefined behaviour in C++,
    // so the default comes back.
    EXPECT_EQ(store.getIntegerForKey("huge", 5), 5);
}

TEST_F(SettingsStoreTest, DeleteRemovesAndPersists) {
    store.setIntegerForKey("a", 1);
    store.setIntegerForKey("b", 2);
    // Commits both rows first, so the delete has to remove a row already in the file and not just
    // drop a pending write.
    store.flush();
    store.deleteValueForKey("a");
    // Deleting a key that does not exist changes nothing; b is still read correctly below.
    store.deleteValueForKey("never-there");
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getIntegerForKey("a", -1), -1);
    store.flush();
    reopen();
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getIntegerForKey("b"), 2);
    EXPECT_EQ(store.allKeys(), std::vector<std::string>{"b"});
}

TEST_F(SettingsStoreTest, AllKeysAreSorted) {
    // Written out of order, so the sorted result cannot come from insertion order.
    for (const char* k : {"zeta", "alpha", "mid"}) store.setBoolForKey(k, true);
    EXPECT_EQ(store.allKeys(), (std::vector<std::string>{"alpha", "mid", "zeta"}));
}

TEST_F(SettingsStoreTest, WritesAreVisibleBeforeFlushAndPendingUntilThen) {
    store.setIntegerForKey("k", 5);
    EXPECT_TRUE(store.hasPendingWrites());
    EXPECT_EQ(store.getIntegerForKey("k"), 5);
    // Another connection sees only committed rows.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Prepares and finalizes its statement on each call. A statement left open would hold its read
    // snapshot, and the second count would miss the new commit.
    auto count = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT count(*) FROM settings WHERE key='k'", -1, &st, nullptr);
        sqlite3_step(st);
        int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    // The store itself already reads 5 here, while the other connection finds no row until the
    // flush.
    EXPECT_EQ(count(), 0);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_EQ(count(), 1);
    sqlite3_close(other);
}

TEST_F(SettingsStoreTest, DatabaseIsInWalMode) {
    store.setIntegerForKey("k", 1);
    store.flush();
    sqlite3* other = nullptr;
    // WAL mode is recorded in the database file, so a separate connection can ask for it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(other);
}

TEST_F(SettingsStoreTest, WorkerCheckpointsKeepTheWalSmall) {
    store.setCheckpointThreshold(16);
    const std::string big(3000, 'x');
    // Bursts of writes with quiet gaps, as a game makes them: each gap lets the worker catch
    // up so the next write restarts the log from its beginning.
    for (int round = 0; round < 20; ++round) {
        // Taken before the burst, so that a checkpoint from an earlier round cannot satisfy the
        // check below.
        unsigned long before = store.checkpointCount();
        for (int i = 0; i < 100; ++i) {
            // i % 50 writes each key twice per round, and the running number makes each value
            // different. With a flush per write, every round makes 100 commits.
            store.setStringForKey("k" + std::to_string(i % 50), big + std::to_string(round * 100 + i));
            store.flush();
        }
        ASSERT_TRUE(store.waitForCheckpoints(10000));
        ASSERT_GT(store.checkpointCount(), before) << "no checkpoint in round " << round;
    }
    // Without checkpoints and log restarts the WAL would hold ~6000 pages (24 MB).
    EXPECT_LT(fileSize(path + "-wal"), 4LL << 20);
    // The last write to k49 is in round 19 at i = 99, because 99 % 50 is 49; its suffix is 19 *
    // 100 + 99 = 1999. Restarting the log must not lose it.
    EXPECT_EQ(store.getStringForKey("k49"), big + "1999");
}

// Every case leaves a different bad file at the path, then goes through the same checks: the open
// succeeds, the store is empty, the old bytes survive in one copy, and the new file is usable.
TEST(SettingsStoreDamage, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        // Receives the database path and must leave the bad file there, with no connection still
        // open on it.
        std::function<void(const std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"text file", [](const std::string& p) { writeFile(p, "this is not a database at all\n"); }},
        {"random header",
         [](const std::string& p) {
             std::string junk(8192, '\0');
             // A fixed formula rather than real randomness, so each run sees the same bytes: 7,
             // 138, 13 and on. They do not match the text that starts an SQLite file.
             for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 131 + 7) & 0xff);
             writeFile(p, junk);
         }},
        {"damaged pages",
         [](const std::string& p) {
             {
                 // The scope closes the store before the file is read. SQLite folds the log into
                 // the main file when the last connection closes, so the bytes below hold the
                 // rows.
                 SettingsStore s;
                 ASSERT_TRUE(s.open(p));
                 // 400 values of 200 bytes are 80000 bytes, enough to fill the range overwritten
                 // below.
                 for (int i = 0; i < 400; ++i) s.setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
                 s.flush();
             }
             std::string bytes = readFile(p);
             ASSERT_GT(bytes.size(), 16384u);
             // The first 4096 bytes, header included, stay intact. The file still looks like a
             // database, and the damage shows only when the 8192 bytes after them are read.
             for (size_t i = 4096; i < 12288; ++i) bytes[i] = char(0xA5);
             writeFile(p, bytes);
         }},
        {"foreign schema",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // A sound SQLite file whose settings table lacks the key column, so a check of the
             // file format alone would accept it.
             sqlite3_exec(db, "CREATE TABLE settings(a, b)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir / "settings.db";
        c.damage(path);
        // Read before the open, which moves the file away and puts a new one at the same path.
        std::string original = readFile(path);
        testing::internal::CaptureStderr();
        SettingsStore store;
        bool opened = store.open(path);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(store.allKeys().empty());
        auto copies = corruptCopies(dir);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(store.getMovedAsidePath(), copies[0]);
        EXPECT_TRUE(readFile(copies[0]) == original) << "the damaged file is kept as it was";
        // The message on stderr has to name the copy, so that its location can be found from the
        // log.
        EXPECT_NE(err.find(copies[0]), std::string::npos) << err;
        // The fresh store works and keeps what it is given.
        store.setIntegerForKey("fresh", 9);
        ASSERT_TRUE(store.flush());
        store.close();
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.getIntegerForKey("fresh"), 9);
        EXPECT_EQ(corruptCopies(dir).size(), 1u);
        // The path describes the latest open only: this one found a healthy file, so it is empty
        // although the old copy still exists.
        EXPECT_TRUE(store.getMovedAsidePath().empty());
    }
}

TEST(SettingsStoreDamage, HealthyFileIsNotMoved) {
    TempDir dir;
    std::string path = dir / "settings.db";
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        s.setIntegerForKey("k", 1);
    }  // close commits
    // Reopens what the inner scope wrote without calling flush, so the value also shows that
    // destroying the store saved it.
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    EXPECT_EQ(s.getIntegerForKey("k"), 1);
    EXPECT_TRUE(corruptCopies(dir).empty());
}

TEST(SettingsStoreInstance, OpensLazilyInTheWritableFolder) {
    TempDir dir;
    // Has to come before the first getInstance(), which opens the store in whatever folder is set
    // at that moment.
    eng::FileUtils::getInstance()->setWritablePath(dir / "data");
    SettingsStore* s = SettingsStore::getInstance();
    ASSERT_TRUE(s->isOpen());
    EXPECT_EQ(s->getPath(), dir / "data/settings.db");
    s->setStringForKey("name", "v");
    s->flush();
    SettingsStore::destroyInstance();
    // The old instance is gone, so this call builds a new one, and the value can only come from
    // the file.
    EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("name"), "v");
    SettingsStore::destroyInstance();
}

TEST(SettingsStoreInstance, UnwritableFolderFallsBackToMemory) {
    // /proc takes no new folders, even from root, so the open fails whichever user runs the test.
    eng::FileUtils::getInstance()->setWritablePath("/proc/no-such-dir");
    testing::internal::CaptureStderr();
    SettingsStore* s = SettingsStore::getInstance();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(s->isOpen());
    s->setIntegerForKey("k", 3);
    EXPECT_FALSE(s->flush()) << "a memory store keeps nothing past the run, and says so";
    EXPECT_FALSE(s->isDurable());
    // The failed flush must not drop the value: it stays readable for the rest of the run.
    EXPECT_EQ(s->getIntegerForKey("k"), 3);
    SettingsStore::destroyInstance();
}

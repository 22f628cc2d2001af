// SettingsStore.h: the typed key-value settings store on SQLite (WAL, one row a key).
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Main-thread service. Writes join an open transaction; flush() commits it, and what was
// flushed survives a crash of the program (unflushed writes may be lost). WAL checkpoints run
// on a worker thread with its own connection, so a commit never waits for one.
// Only a file SQLite calls damaged (not a database, corrupt, failing its integrity check, or
// not laid out as ours) is moved aside to "<path>.corrupt-<timestamp>" (kept for recovery);
// the store then starts empty. A file that is busy is waited for; one that cannot be read or
// written (I/O error, full disk, no permission) is left untouched, and then nothing written
// counts as kept: flush() says false until writes reach the file again.
class SettingsStore {
public:
    enum class Type { None = 0, Bool = 1, Int = 2, Double = 3, String = 4 };
    // What the player is told about (once per change of state).
    enum class Problem {
        None,
        MovedAside,   // a damaged file was moved aside; progress starts afresh
        CannotSave,   // writes are not reaching the file (I/O error, full disk, busy, memory fallback)
    };
    using ProblemHandler = std::function<void(Problem, const std::string& detail)>;

    // Opens <writable>/settings.db on first use (an in-memory store if that fails, whose
    // flush() then says false: nothing it holds outlives the run).
    static SettingsStore* getInstance();
    static void destroyInstance();
    // The game shows problems to the player through this (called on the main thread, right
    // away for a problem that happened before it was set). Empty to remove.
    static void setProblemHandler(ProblemHandler handler);

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (creating) the database at path, closing any open one first. ":memory:" works.
    bool open(const std::string& path);
    // Commits pending writes, stops the checkpoint worker and closes.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& getPath() const { return path_; }
    // Where the last open moved a damaged file ("" if it did not).
    const std::string& getMovedAsidePath() const { return movedAside_; }
    // False while writes are not reaching a file (memory fallback, I/O error, full disk).
    bool isDurable() const { return db_ != nullptr && durable_; }
    // Memory store standing in for a file that cannot be used: reads and writes work for this
    // run, flush() reports them as not kept.
    bool openFallback(const std::string& why);
    // The last problem reported (None after a successful flush clears CannotSave).
    Problem getProblem() const { return problem_; }
    // Time the open waits for another process's lock before giving up.
    static constexpr int kBusyTimeoutMs = 3000;
    // The log file is cut back to this after a restart, and the worker keeps checkpointing
    // while the log is larger than this many pages.
    static constexpr long long kWalSizeLimitBytes = 1 << 20;
    // Past this, a commit waits (at most kRestartWaitMs) for the worker to copy the whole log,
    // so the next write can start it afresh even in a burst that never pauses.
    static constexpr int kWalHardLimitPages = 1024;
    static constexpr int kRestartWaitMs = 2;

    // Reads convert between kinds where that is meaningful (an int read as a double, a
    // numeric string read as an int); otherwise the default is returned.
    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    long long getInteger64ForKey(const std::string& key, long long def = 0);
    float getFloatForKey(const std::string& key, float def = 0);
    double getDoubleForKey(const std::string& key, double def = 0);
    std::string getStringForKey(const std::string& key, const std::string& def = "");

    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    void setInteger64ForKey(const std::string& key, long long v);
    void setFloatForKey(const std::string& key, float v);
    void setDoubleForKey(const std::string& key, double v);
    void setStringForKey(const std::string& key, const std::string& v);
    void deleteValueForKey(const std::string& key);

    bool hasKey(const std::string& key);
    Type typeOfKey(const std::string& key);
    std::vector<std::string> allKeys();

    // Commits the pending writes; true if they are durable (or there were none). False on a
    // memory fallback and whenever a write since the last successful flush failed.
    bool flush();
    bool hasPendingWrites() const { return inTransaction_ || !pending_.empty(); }
    // Runs a passive checkpoint now on the calling thread (for quiet moments and tests).
    bool checkpointNow();
    // Checkpoints the worker has completed since open (for tests and benchmarks).
    unsigned long checkpointCount() const;
    // Waits until the worker has no checkpoint running or wanted; false on time-out.
    bool waitForCheckpoints(int timeoutMs);
    // WAL size in pages that wakes the checkpoint worker.
    void setCheckpointThreshold(int pages) { checkpointPages_ = pages; }

private:
    enum class OpenFailure { None, Damaged, Unavailable };
    OpenFailure openFile(const std::string& path, std::string& error);
    void report(Problem p, const std::string& detail);
    bool prepareAll();
    void finalizeAll();
    bool beginIfNeeded();
    bool writeRow(const std::string& key, Type t, long long i, double d, const std::string* s);
    bool putRow(const std::string& key, Type t, long long i, double d, const std::string* s);
    bool deleteRow(const std::string& key);
    // A failed commit that SQLite rolled back would lose the run's writes: they are written
    // again into a new transaction, so reads still see them and the next flush retries.
    bool replayPending();
    // Row lookup: false when missing (or unreadable).
    bool readRow(const std::string& key, Type& t, long long& i, double& d, std::string& s);
    void noteError(int rc, const char* what);
    void moveAside(const std::string& why);
    void recover(const char* why);
    void startWorker();
    void stopWorker();
    void workerLoop();
    static int walHook(void* self, sqlite3* db, const char* name, int pages);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string movedAside_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    bool inTransaction_ = false;
    bool recovering_ = false;
    bool durable_ = true;
    bool needReplay_ = false;  // pending_ holds writes the open transaction lacks
    Problem problem_ = Problem::None;
    struct PendingValue {
        Type type = Type::None;  // None: deleted
        long long i = 0;
        double d = 0;
        std::string s;
    };
    // Everything written since the last commit, so a failed write or a rolled-back commit
    // loses nothing for the run (reads look here first) and the next flush retries it all.
    std::map<std::string, PendingValue> pending_;
    int checkpointPages_ = 256;
    int lastWakePages_ = 0;  // log size at the last wake (main thread only)

    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool workerBusy_ = false;
    bool stop_ = false;
    bool checkpointWanted_ = false;
    unsigned long checkpoints_ = 0;
    unsigned long startedSeq_ = 0;   // checkpoints begun by the worker
    unsigned long completeSeq_ = 0;  // the last one of those that copied the whole log
};

}  // namespace eng

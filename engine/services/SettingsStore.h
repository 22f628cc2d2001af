// SettingsStore.h: the typed key-value settings store on SQLite (WAL, one row a key).
#pragma once
#include <condition_variable>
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
// A file that cannot be opened or read as a settings database is moved aside to
// "<path>.corrupt-<timestamp>" (kept for inspection) and the store starts empty.
class SettingsStore {
public:
    enum class Type { None = 0, Bool = 1, Int = 2, Double = 3, String = 4 };

    // Opens <writable>/settings.db on first use (an in-memory store if that fails).
    static SettingsStore* getInstance();
    static void destroyInstance();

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

    // Commits the pending writes; true if they are durable (or there were none).
    bool flush();
    bool hasPendingWrites() const { return inTransaction_; }
    // Runs a passive checkpoint now on the calling thread (for quiet moments and tests).
    bool checkpointNow();
    // Checkpoints the worker has completed since open (for tests and benchmarks).
    unsigned long checkpointCount() const;
    // Waits until the worker has no checkpoint running or wanted; false on time-out.
    bool waitForCheckpoints(int timeoutMs);
    // WAL size in pages that wakes the checkpoint worker.
    void setCheckpointThreshold(int pages) { checkpointPages_ = pages; }

private:
    bool openFile(const std::string& path, std::string& error);
    bool prepareAll();
    void finalizeAll();
    bool beginIfNeeded();
    bool writeRow(const std::string& key, Type t, long long i, double d, const std::string* s);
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
};

}  // namespace eng

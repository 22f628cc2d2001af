// SettingsStore.cpp: SQLite rows (key, type, value), a write transaction committed by flush(),
// and a checkpoint worker woken from the WAL hook.
#include "engine/services/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "engine/core/Lifetime.h"
#include "engine/core/MainQueue.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {

// Owns the shared store. The getters and setters take no lock, and each connection is opened
// without SQLite's own mutex, so a store belongs to one thread at a time.
std::unique_ptr<SettingsStore> g_instance;

// Shared by every store in the process rather than held in one, so a handler can be set before a
// store exists and stays set after one is destroyed.
struct ProblemSlot {
    std::mutex mutex;
    SettingsStore::ProblemHandler handler;
    // A problem met before the game set its handler waits here.
    SettingsStore::Problem pending = SettingsStore::Problem::None;
    std::string pendingDetail;
};

ProblemSlot& problems() {
    static ProblemSlot* slot = new ProblemSlot();  // outlives every store, even at exit
    return *slot;
}

// Only these say the file itself is bad; everything else (busy, I/O, full, permissions) is
// a passing state of the machine, and the file is kept.
bool isDamage(int rc) {
    // Extended result codes keep the primary code in the low byte: 267 (a kind of SQLITE_CORRUPT)
    // & 0xff is 11, so it counts as damage, while 266 (a read error) gives 10, an I/O error, and
    // does not.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// An in-memory store gets no worker, is not moved aside and is not recovered. SQLite would treat
// an empty name as a temporary file, so openFile turns it into ":memory:".
bool isMemory(const std::string& path) { return path.empty() || path == ":memory:"; }

bool parseInt64(const std::string& s, long long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && *b == ' ') ++b;
    // The whole string must be used up: "12" and " 12" parse, but "12 ", "+5" and "3.7" do not,
    // and neither does a number beyond 64 bits. On failure out may be left unset, so callers read
    // it only after true.
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // Text left after the number fails, and so does a value out of range in either direction, such
    // as "1e400". "inf" and "nan" do parse, which is why the integer getter checks for a finite
    // value afterwards.
    return end == s.c_str() + s.size() && errno != ERANGE;
}

std::string formatDouble(double d) {
    char buf[32];
    // Shortest form that reads back to the same value.
    for (int prec = 6; prec <= 17; ++prec) {
        // 0.1 stops at 6 digits as "0.1"; 1234567 first prints as 1.23457e+06, reads back
        // different and stops at 7 digits. 17 digits are enough for any finite double. NaN never
        // equals itself, so it runs through the loop and ends as "nan".
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    if (!g_instance) {
        g_instance = std::make_unique<SettingsStore>();
        std::string path = FileUtils::getInstance()->getWritablePath() + "settings.db";
        // When the real file cannot be used, the store falls back to memory, so callers still get
        // a working store whose flush() returns false.
        if (!g_instance->open(path)) g_instance->openFallback("cannot open " + path);
        // The static makes the registration happen once, even if the instance is destroyed and
        // created again.
        static const bool registered = [] {
            // Commits and closes after the workers that might still write have stopped.
            Lifetime::atShutdown(Lifetime::Stage::Services, [] { SettingsStore::destroyInstance(); });
            return true;
        }();
        (void)registered;
    }
    return g_instance.get();
}

// The destructor runs close(), which commits what is pending. A later getInstance() opens the file
// anew.
void SettingsStore::destroyInstance() { g_instance.reset(); }

void SettingsStore::setProblemHandler(ProblemHandler handler) {
    ProblemSlot& slot = problems();
    Problem pending;
    std::string detail;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.handler = std::move(handler);
        // Clearing the handler returns before pending is taken, so a waiting problem stays for the
        // next handler.
        if (!slot.handler) return;
        pending = slot.pending;
        detail = slot.pendingDetail;
        slot.pending = Problem::None;
    }
    // Runs on the caller's stack, before setProblemHandler returns, unlike the posted call in
    // report(). The mutex is free by now, so the handler may cause another report without
    // deadlock.
    if (pending != Problem::None) slot.handler(pending, detail);
}

void SettingsStore::report(Problem p, const std::string& detail) {
    // problem_ is the last state reported. A disk that stays full gives one CannotSave however
    // many writes fail, until a good flush sets the state back to None. Each moved file is news of
    // its own and passes.
    if (p == problem_ && p != Problem::MovedAside) return;  // once per change of state
    problem_ = p;
    if (p == Problem::None) return;
    ProblemSlot& slot = problems();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.handler) {
        if (slot.pending != Problem::MovedAside) {  // a moved file is the one that matters most
            slot.pending = p;
            slot.pendingDetail = detail;
        }
        return;
    }
    // The handler shows a message: it runs at the next frame, not inside a settings call.
    MainQueue::post([p, detail] {
        // The handler is looked up again when the task runs, so one replaced or cleared in the
        // meantime is not called. It is copied out and called without the lock, so it may itself
        // call setProblemHandler.
        ProblemHandler h;
        {
            std::lock_guard<std::mutex> lock(problems().mutex);
            h = problems().handler;
        }
        if (h) h(p, detail);
    });
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { close(); }

bool SettingsStore::open(const std::string& path) {
    close();
    // Cleared first because an empty movedAside_ after moveAside() is how the code below learns
    // that the rename failed.
    movedAside_.clear();
    durable_ = true;
    std::string error;
    OpenFailure failure = openFile(path, error);
    if (failure == OpenFailure::Damaged && !isMemory(path)) {
        path_ = path;
        moveAside(error);
        if (movedAside_.empty()) {
            // A damaged file that cannot be moved is still not thrown away.
            std::fprintf(stderr, "settings: cannot move %s aside; it is left as it is\n", path.c_str());
            path_.clear();
            return false;
        }
        report(Problem::MovedAside, movedAside_);
        // The damaged file is out of the way, so this second try creates a new, empty database at
        // the same path.
        failure = openFile(path, error);
    }
    if (failure != OpenFailure::None) {
        std::fprintf(stderr, "settings: cannot use %s (%s); the file is left as it is\n", path.c_str(),
                     error.c_str());
        path_.clear();
        return false;
    }
    startWorker();
    return true;
}

bool SettingsStore::openFallback(const std::string& why) {
    close();
    std::string error;
    if (openFile(":memory:", error) != OpenFailure::None) return false;
    // From here flush() returns false even when its COMMIT works, and the CannotSave state is not
    // cleared, until the next open() sets durable_ back.
    durable_ = false;
    std::fprintf(stderr, "settings: %s; settings will not be kept this run\n", why.c_str());
    report(Problem::CannotSave, why);
    return true;
}

SettingsStore::OpenFailure SettingsStore::openFile(const std::string& path, std::string& error) {
    path_ = isMemory(path) ? ":memory:" : path;
    // NOMUTEX turns off SQLite's locking inside the connection, so db_ must not be used by two
    // threads at once; the checkpoint worker opens its own.
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite may hand back a connection even when opening failed, so it is closed here too. The
    // message is copied before the close frees it, and the prepared statements go first because
    // sqlite3_close refuses while any is left. The code alone decides between Damaged, which
    // open() moves aside, and Unavailable, which it leaves in place.
    auto fail = [&](const char* what, int code) {
        error = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        finalizeAll();
        sqlite3_close(db_);
        db_ = nullptr;
        return isDamage(code) ? OpenFailure::Damaged : OpenFailure::Unavailable;
    };
    if (rc != SQLITE_OK) return fail("open", rc);
    // Another process holding a lock is waited for, at open and on every later write.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    // Everything is read and checked before anything is written, so a file that is not ours
    // is moved aside exactly as it was found.
    sqlite3_stmt* st = nullptr;
    // Opening does not read the file. This query is the first real read, so a file that is not a
    // database shows up here as SQLITE_NOTADB.
    if ((rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='settings'",
                                 -1, &st, nullptr)) != SQLITE_OK)
        return fail("read", rc);
    rc = sqlite3_step(st);
    bool haveTable = rc == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    // Finalized before the result is checked, since fail() closes the connection and an open
    // statement would block that.
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("read", rc);
    // The argument stops the check at the first problem. A sound or brand new database answers
    // with the single row "ok".
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &st, nullptr)) != SQLITE_OK)
        return fail("check", rc);
    rc = sqlite3_step(st);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
    std::string detail = verdict ? reinterpret_cast<const char*>(verdict) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("check", rc);
    // Damage found by the check arrives as text in an ordinary SQLITE_ROW, not as an error code.
    // fail() would see code 100 and call the file Unavailable, so this case cleans up by itself
    // and returns Damaged.
    if (detail != "ok") {
        error = "integrity check failed: " + detail;
        finalizeAll();
        sqlite3_close(db_);
        db_ = nullptr;
        return OpenFailure::Damaged;
    }
    if (haveTable) {
        // Preparing is the whole test: SQLite resolves the three column names then, and the
        // statement is never stepped. A missing column gives a plain SQL error, which is turned
        // into SQLITE_NOTADB so that open() moves the file aside.
        rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings WHERE 0", -1, &st, nullptr);
        sqlite3_finalize(st);
        // A readable database with someone else's table is not ours to write into.
        if (rc != SQLITE_OK) return fail("unexpected table layout", isDamage(rc) ? rc : SQLITE_NOTADB);
    }
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr)) != SQLITE_OK)
        return fail("configure", rc);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("configure", rc);
    // With a WAL, NORMAL syncs at checkpoints and not at each commit. A power cut may lose the
    // latest commits but leaves the database consistent.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail("configure", rc);
    // Checkpoints belong to the worker; the hook below replaces the automatic one. After a
    // log restart the file is cut back, so a burst does not leave a large log behind.
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, ("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_wal_hook(db_, &SettingsStore::walHook, this);
    // The value column has no declared type, so SQLite keeps each value as it was bound: the
    // string "007" stays text and does not become 7. The three columns must match the layout test
    // above.
    if ((rc = sqlite3_exec(db_,
                           "CREATE TABLE IF NOT EXISTS settings("
                           "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                           nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail("create table", rc);
    // Comes after the table exists, since preparing resolves its names. If one statement fails,
    // fail() finalizes those already made.
    if (!prepareAll()) return fail("prepare", sqlite3_errcode(db_));
    return OpenFailure::None;
}

bool SettingsStore::prepareAll() {
    return sqlite3_prepare_v3(db_, "SELECT type, value FROM settings WHERE key=?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)",
                              -1, SQLITE_PREPARE_PERSISTENT, &put_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key=?1", -1, SQLITE_PREPARE_PERSISTENT,
                              &del_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "SELECT key FROM settings ORDER BY key", -1, SQLITE_PREPARE_PERSISTENT,
                              &keys_, nullptr) == SQLITE_OK;
}

// Safe to call at any stage: finalizing a null statement does nothing, and the pointers are set to
// null so a second call finds nothing to free.
void SettingsStore::finalizeAll() {
    for (sqlite3_stmt** s : {&get_, &put_, &del_, &keys_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

// Returns at once when nothing is open, so open(), openFallback() and the destructor can call it
// freely. Otherwise the order matters: commit while the statements still exist, then stop the
// worker so that its connection closes before this one.
void SettingsStore::close() {
    if (!db_) return;
    flush();
    stopWorker();
    finalizeAll();
    // Closing the last connection checkpoints and removes the WAL: a quiet moment.
    sqlite3_close(db_);
    db_ = nullptr;
    inTransaction_ = false;
    // Values that flush() could not commit end here, and do not carry over into the next file
    // opened.
    pending_.clear();
}

void SettingsStore::moveAside(const std::string& why) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string dest = path_ + ".corrupt-" + stamp;
    // The stamp counts whole seconds, so a second move within the same second would get the same
    // name, and rename replaces an existing file silently. The loop tries "-2", "-3" and so on
    // until the name is free.
    for (int n = 2; exists(dest); ++n) dest = path_ + ".corrupt-" + stamp + "-" + std::to_string(n);
    bool moved = false;
    if (exists(path_)) moved = std::rename(path_.c_str(), dest.c_str()) == 0;
    // The WAL and its index belong with the file they were written for.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path_ + suffix;
        if (exists(from)) {
            if (moved)
                std::rename(from.c_str(), (dest + suffix).c_str());
            else
                std::remove(from.c_str());
        }
    }
    if (moved) {
        movedAside_ = dest;
        std::fprintf(stderr,
                     "settings: %s could not be read (%s); it was moved to %s and the game starts "
                     "with empty settings\n",
                     path_.c_str(), why.c_str(), dest.c_str());
    }
}

void SettingsStore::recover(const char* why) {
    // An in-memory store has no file to set aside, so it carries on with the connection it has.
    if (recovering_ || isMemory(path_)) return;
    recovering_ = true;
    std::string path = path_;
    finalizeAll();
    // The worker has the same file open through its own connection, so it has to end before the
    // file is renamed.
    stopWorker();
    sqlite3_close(db_);
    // With db_ null, the close() inside openFallback() returns at once. That keeps pending_ alive,
    // so the run's uncommitted values can be replayed into the fallback as well.
    db_ = nullptr;
    inTransaction_ = false;
    needReplay_ = true;  // the run's latest writes go into the fresh file
    moveAside(why);
    if (!movedAside_.empty()) report(Problem::MovedAside, movedAside_);
    std::string error;
    if (!movedAside_.empty() && openFile(path, error) == OpenFailure::None) {
        startWorker();
    } else {
        std::fprintf(stderr, "settings: cannot recreate %s: %s\n", path.c_str(), error.c_str());
        openFallback("cannot recreate " + path);
    }
    recovering_ = false;
}

// May end in recover(), which finalizes the prepared statements and can replace db_. Callers
// therefore reset their statement before this call and do not touch it afterwards.
void SettingsStore::noteError(int rc, const char* what) {
    std::fprintf(stderr, "settings: %s failed: %s\n", what, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // Whatever the failed statement did is not in the transaction, and SQLite may have
    // rolled the whole transaction back.
    needReplay_ = true;
    // Autocommit being on means that no transaction is open any more, so SQLite rolled it back.
    // Clearing the flag makes the next write issue a new BEGIN.
    if (db_ && inTransaction_ && sqlite3_get_autocommit(db_)) inTransaction_ = false;
    if (isDamage(rc)) {
        recover(sqlite3_errstr(rc));
        return;
    }
    report(Problem::CannotSave, std::string(what) + ": " + sqlite3_errstr(rc));
}

// The first write after a commit opens the transaction, and later writes join it until flush(). A
// plain BEGIN takes no write lock, so a lock held by another process shows up at the first row
// written.
bool SettingsStore::beginIfNeeded() {
    if (!db_) return false;
    if (inTransaction_) return true;
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        noteError(rc, "begin");
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool SettingsStore::writeRow(const std::string& key, Type t, long long i, double d, const std::string* s) {
    if (!db_) return false;
    // Recorded before the database is tried. If putRow() fails, readRow() still returns the new
    // value and the next flush() writes it again. A key set many times keeps its last value only.
    pending_[key] = PendingValue{t, i, d, s ? *s : std::string()};
    return putRow(key, t, i, d, s);
}

bool SettingsStore::deleteRow(const std::string& key) {
    if (!beginIfNeeded()) return false;
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so the binding is
    // cleared before returning. Deleting a key that does not exist also ends in SQLITE_DONE and
    // counts as success.
    sqlite3_bind_text(del_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(del_);
    sqlite3_reset(del_);
    sqlite3_clear_bindings(del_);
    if (rc != SQLITE_DONE) {
        noteError(rc, "delete");
        return false;
    }
    return true;
}

bool SettingsStore::replayPending() {
    // Cleared first and set again on failure. Rows that are already in the transaction may be
    // written twice without harm, because replacing a row or deleting it gives the same result the
    // second time.
    needReplay_ = false;
    for (const auto& [key, v] : pending_) {
        // Type::None marks a key deleted since the last commit. db_ is tested on every turn
        // because a failed step can go through recover().
        if (!db_ || !(v.type == Type::None ? deleteRow(key) : putRow(key, v.type, v.i, v.d, &v.s))) {
            needReplay_ = true;
            return false;
        }
    }
    return true;
}

// s must not be null when t is String; for other types it is ignored. Bool and Int both travel in
// i, and the type column tells them apart on reading.
bool SettingsStore::putRow(const std::string& key, Type t, long long i, double d, const std::string* s) {
    if (!beginIfNeeded()) return false;
    sqlite3_bind_text(put_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(put_, 2, int(t));
    if (t == Type::String)
        sqlite3_bind_text(put_, 3, s->data(), int(s->size()), SQLITE_STATIC);
    else if (t == Type::Double)
        sqlite3_bind_double(put_, 3, d);
    else
        sqlite3_bind_int64(put_, 3, i);
    int rc = sqlite3_step(put_);
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    if (rc != SQLITE_DONE) {
        noteError(rc, "write");
        return false;
    }
    return true;
}

bool SettingsStore::readRow(const std::string& key, Type& t, long long& i, double& d, std::string& s) {
    if (!db_) return false;
    // Uncommitted values win over the table, including those whose write failed. A pending
    // deletion hides a row that the table may still hold.
    auto p = pending_.find(key);
    if (p != pending_.end()) {
        if (p->second.type == Type::None) return false;
        t = p->second.type;
        i = p->second.i;
        d = p->second.d;
        s = p->second.s;
        return true;
    }
    sqlite3_bind_text(get_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(get_);
    bool found = false;
    if (rc == SQLITE_ROW) {
        found = true;
        t = Type(sqlite3_column_int(get_, 0));
        i = sqlite3_column_int64(get_, 1);
        d = sqlite3_column_double(get_, 1);
        if (t == Type::String) {
            const unsigned char* txt = sqlite3_column_text(get_, 1);
            // The length comes from SQLite and not from a terminator, so a string with a zero byte
            // inside is read whole. It is copied before the reset below, which ends the life of
            // txt.
            s.assign(txt ? reinterpret_cast<const char*>(txt) : "", size_t(sqlite3_column_bytes(get_, 1)));
        }
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteError(rc, "read");
    return found;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool def) {
    Type t;
    long long i = 0;
    double d = 0;
    std::string s;
    if (!readRow(key, t, i, d, s)) return def;
    switch (t) {
    case Type::Bool:
    case Type::Int: return i != 0;
    case Type::Double: return d != 0;
    case Type::String:
        // The match is exact: "True" or "on" gives the default, while an empty string is false.
        if (s == "true" || s == "1" || s == "yes") return true;
        if (s == "false" || s == "0" || s == "no" || s.empty()) return false;
        return def;
    default: return def;
    }
}

long long SettingsStore::getInteger64ForKey(const std::string& key, long long def) {
    Type t;
    long long i = 0;
    double d = 0;
    std::string s;
    if (!readRow(key, t, i, d, s)) return def;
    switch (t) {
    case Type::Bool:
    case Type::Int: return i;
    case Type::Double:
        // Casting a double beyond the 64-bit range is undefined, so the limit sits a little below
        // 2^63, about 9.223e18. A stored 1e300 gives the default, not a clamped value.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return def;
        return (long long)d;
    case Type::String: {
        long long v;
        if (parseInt64(s, v)) return v;
        double dv;
        // Catches what the strict integer parse refuses: "3.7" gives 3, "1e3" gives 1000 and "+5"
        // gives 5. Twenty nines overflow the integer parse, come to about 1e20 here and give the
        // default.
        if (parseDouble(s, dv) && std::isfinite(dv) && std::fabs(dv) < 9.2e18) return (long long)dv;
        return def;
    }
    default: return def;
    }
}

int SettingsStore::getIntegerForKey(const std::string& key, int def) {
    long long v = getInteger64ForKey(key, def);
    // Clamped, not wrapped: a stored 3000000000 reads as 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double SettingsStore::getDoubleForKey(const std::string& key, double def) {
    Type t;
    long long i = 0;
    double d = 0;
    std::string s;
    if (!readRow(key, t, i, d, s)) return def;
    switch (t) {
    case Type::Bool:
    case Type::Int: return double(i);
    case Type::Double: return d;
    case Type::String: {
        double v;
        return parseDouble(s, v) ? v : def;
    }
    default: return def;
    }
}

float SettingsStore::getFloatForKey(const std::string& key, float def) {
    return float(getDoubleForKey(key, def));
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& def) {
    Type t;
    long long i = 0;
    double d = 0;
    std::string s;
    if (!readRow(key, t, i, d, s)) return def;
    switch (t) {
    case Type::Bool: return i ? "true" : "false";
    case Type::Int: return std::to_string(i);
    // A float set as 0.1f was widened to double, so it reads as "0.10000000149011612".
    case Type::Double: return formatDouble(d);
    case Type::String: return s;
    default: return def;
    }
}

void SettingsStore::setBoolForKey(const std::string& key, bool v) { writeRow(key, Type::Bool, v ? 1 : 0, 0, nullptr); }
void SettingsStore::setIntegerForKey(const std::string& key, int v) { writeRow(key, Type::Int, v, 0, nullptr); }
void SettingsStore::setInteger64ForKey(const std::string& key, long long v) {
    writeRow(key, Type::Int, v, 0, nullptr);
}
// Widening a float to double is exact, so getFloatForKey() returns the very value that was set.
void SettingsStore::setFloatForKey(const std::string& key, float v) { writeRow(key, Type::Double, 0, v, nullptr); }
void SettingsStore::setDoubleForKey(const std::string& key, double v) { writeRow(key, Type::Double, 0, v, nullptr); }
void SettingsStore::setStringForKey(const std::string& key, const std::string& v) {
    writeRow(key, Type::String, 0, 0, &v);
}

void SettingsStore::deleteValueForKey(const std::string& key) {
    if (!db_) return;
    // A default PendingValue stands for the deletion. It must be recorded even if deleteRow()
    // fails, or readRow() would find the old row again.
    pending_[key] = PendingValue{};
    deleteRow(key);
}

bool SettingsStore::hasKey(const std::string& key) { return typeOfKey(key) != Type::None; }

SettingsStore::Type SettingsStore::typeOfKey(const std::string& key) {
    Type t = Type::None;
    long long i;
    double d;
    std::string s;
    // Reads the row with its value and keeps the type alone. A key with a pending deletion reports
    // None.
    return readRow(key, t, i, d, s) ? t : Type::None;
}

std::vector<std::string> SettingsStore::allKeys() {
    std::vector<std::string> out;
    if (!db_) return out;
    int rc;
    while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(keys_, 0);
        out.emplace_back(k ? reinterpret_cast<const char*>(k) : "", size_t(sqlite3_column_bytes(keys_, 0)));
    }
    sqlite3_reset(keys_);
    if (rc != SQLITE_DONE) noteError(rc, "list keys");
    if (pending_.empty()) return out;
    // Rows written successfully are already in the list, since this connection sees its own open
    // transaction. The merge is for writes and deletions that failed and wait for a replay. The
    // set sorts by bytes, as the query does, so both returns give the same order.
    std::set<std::string> merged(out.begin(), out.end());
    for (const auto& [key, v] : pending_) {
        if (v.type == Type::None)
            merged.erase(key);
        else
            merged.insert(key);
    }
    return std::vector<std::string>(merged.begin(), merged.end());
}

bool SettingsStore::flush() {
    if (!db_) return false;
    // Nothing to commit. The in-memory fallback still returns false here, as its values will not
    // outlast the run.
    if (!inTransaction_ && pending_.empty()) return durable_;
    if (needReplay_) {
        // After an earlier error the transaction may lack rows or be gone, so every pending value
        // is written again before the commit. On failure pending_ stays whole for the next flush.
        if (!replayPending()) return false;
        needReplay_ = false;
    }
    // walHook() runs inside this call, on this thread, so a commit with a very long log can wait
    // there for the worker.
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        inTransaction_ = false;
        pending_.clear();
        // Back to None, so that a later failure is reported again and not taken for the old one.
        if (durable_ && problem_ == Problem::CannotSave) report(Problem::None, "");
        return durable_;
    }
    // The transaction may be gone (rolled back) or still open; either way the next flush
    // writes everything pending again and retries.
    noteError(rc, "commit");
    return false;
}

// SQLite calls this after each commit to the log, with the number of pages now in it. The return
// value becomes the result of the commit, so a checkpoint that lags behind must not turn into an
// error here.
int SettingsStore::walHook(void* self, sqlite3*, const char*, int pages) {
    auto* store = static_cast<SettingsStore*>(self);
    // Wake the worker once per threshold's worth of new log, not after every commit: under
    // a burst of writes the log cannot restart anyway until the burst pauses.
    if (pages < store->lastWakePages_) store->lastWakePages_ = 0;  // the log restarted
    // Past the hard limit the writer itself waits for a limited time. Once a pass has copied the
    // whole log, the next write can start it again from the beginning instead of making it longer.
    if (pages >= kWalHardLimitPages && store->worker_.joinable()) {
        std::unique_lock<std::mutex> lock(store->mutex_);
        // A pass already running may have started before this commit. If pass 7 is running, the
        // target is 8, so 7 finishing does not end the wait; the request below makes sure that
        // pass 8 follows.
        const unsigned long target = store->startedSeq_ + 1;  // one that sees this commit
        store->checkpointWanted_ = true;
        store->wake_.notify_one();
        store->idle_.wait_for(lock, std::chrono::milliseconds(kRestartWaitMs),
                              [&] { return store->completeSeq_ >= target || store->stop_; });
        return SQLITE_OK;
    }
    // With a threshold of 1000, commits that leave 400, 1100, 1900 and 2150 pages wake the worker
    // at 1100 and at 2150, since 1900 is just 800 past the last wake.
    if (pages >= store->checkpointPages_ && pages - store->lastWakePages_ >= store->checkpointPages_) {
        store->lastWakePages_ = pages;
        std::lock_guard<std::mutex> lock(store->mutex_);
        if (!store->checkpointWanted_) {
            store->checkpointWanted_ = true;
            store->wake_.notify_one();
        }
    }
    return SQLITE_OK;
}

void SettingsStore::startWorker() {
    // An in-memory database has no log to checkpoint. A worker already running is left alone.
    if (isMemory(path_) || worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
        checkpointWanted_ = false;
    }
    worker_ = std::thread([this] { workerLoop(); });
}

void SettingsStore::stopWorker() {
    if (!worker_.joinable()) return;
    {
        // Set under the mutex so that the worker cannot check the flag, miss the change and then
        // go to sleep past the notify.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SettingsStore::workerLoop() {
    sqlite3* db = nullptr;
    // path_ is read without the mutex; this holds because the store changes it only while no
    // worker runs. A failed open can still leave a handle, which is closed before the thread ends.
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // A connection learns that the file is in WAL mode only when it first reads it.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || checkpointWanted_; });
            if (stop_) break;
            // Both flags change under one lock, so waitForCheckpoints() never sees a moment with
            // the request taken and the worker not yet busy.
            checkpointWanted_ = false;
            workerBusy_ = true;
        }
        unsigned long seq;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Numbered just before the pass starts, so a pass with a number above the one
            // walHook() saw is certain to begin after that commit.
            seq = ++startedSeq_;
        }
        int logFrames = 0, done = 0;
        // PASSIVE does not wait for readers or writers: it copies what it can and still returns
        // SQLITE_OK. Only done == logFrames shows that the whole log was copied.
        int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
        // The log restarts only once a checkpoint has copied all of it; during a burst one
        // pass never does, so a large log is worked on until it has (or the writes pause).
        const bool behind = rc == SQLITE_OK && done < logFrames &&
                            (long long)logFrames * 4096 > kWalSizeLimitBytes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (rc == SQLITE_OK) ++checkpoints_;
            if (rc == SQLITE_OK && done == logFrames) completeSeq_ = seq;
            workerBusy_ = false;
            // The worker asks itself for another pass, so a long log keeps shrinking its backlog
            // without a new commit to wake it.
            if (behind && !stop_) checkpointWanted_ = true;
        }
        // Notifies all, because a waiting commit in walHook() and a caller of waitForCheckpoints()
        // can both be waiting, each on its own condition.
        idle_.notify_all();
        if (behind) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_close(db);
}

// Runs on the store's own connection and on the caller's thread. SQLite refuses it while that
// connection has a transaction open, so call flush() first. True does not mean that the whole log
// was copied, and the pass is not counted in checkpointCount().
bool SettingsStore::checkpointNow() {
    if (!db_ || isMemory(path_)) return false;
    return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}

// True once no pass is running or requested, or when there is no worker; false when the time runs
// out first.
bool SettingsStore::waitForCheckpoints(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return !worker_.joinable() || (!workerBusy_ && !checkpointWanted_); });
}

// Counts the worker's passes that returned SQLITE_OK, partial ones included. The count goes on
// when the worker is restarted.
unsigned long SettingsStore::checkpointCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return checkpoints_;
}

}  // namespace eng

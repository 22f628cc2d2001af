// SqliteDb.cpp: SQLite driver with cached prepared statements.
#include "server/core/SqliteDb.h"

#include <sqlite3.h>

namespace srv {

namespace {

// "$3" placeholders become SQLite's numbered "?3".
std::string toSqlite(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    for (size_t i = 0; i < sql.size(); ++i) {
        // Only a '$' before a digit changes; the digits are copied by later rounds, so "$12"
        // becomes "?12" and a lone '$' stays.
        if (sql[i] == '$' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') out += '?';
        else out += sql[i];
    }
    return out;
}

// Reads the error from the connection, so call it before another SQLite call on db replaces that
// error.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    int ext = sqlite3_extended_errcode(db);
    bool unique = ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY;
    // The low byte of an extended code is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff gives 5, SQLITE_BUSY.
    bool retry = (ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED;
    throw SqlError(what + ": " + sqlite3_errmsg(db), unique, retry);
}

}  // namespace

SqliteConn::SqliteConn(const std::string& path) {
    // NOMUTEX turns off SQLite's own lock on the connection, so two threads must not use it at
    // once; SqlitePool hands it out to one holder at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message, so copy the text before
        // closing. The destructor does not run when the constructor throws.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    // FULL: a reply of success is only sent after the write reached the disk.
    execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteConn::~SqliteConn() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, st] : cache_) sqlite3_finalize(st);
    if (db_) sqlite3_close(db_);
}

// Compiles each SQL text once and caches it under the text with '$' placeholders. Pass values as
// params: texts with values built in would each add an entry that stays until the connection
// closes.
sqlite3_stmt* SqliteConn::prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    std::string text = toSqlite(sql);
    if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    cache_.emplace(sql, st);
    return st;
}

SqlResult SqliteConn::exec(const std::string& sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* st = prepare(sql);
    // A cached statement keeps its position and old bindings; without both calls, a parameter not
    // bound this time would reuse an earlier value.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < params.size(); ++i) {
        int idx = static_cast<int>(i + 1);
        if (const auto* n = std::get_if<int64_t>(&params[i])) {
            sqlite3_bind_int64(st, idx, *n);
        } else {
            const std::string& s = std::get<std::string>(params[i]);
            sqlite3_bind_text(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    SqlResult out;
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(st);
            fail(db_, "step");
        }
        SqlRow row;
        int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            // Ask for the type before reading the text, because a conversion to text can change
            // what the type call reports.
            bool null = sqlite3_column_type(st, c) == SQLITE_NULL;
            const unsigned char* txt = sqlite3_column_text(st, c);
            int len = sqlite3_column_bytes(st, c);
            // NULL and empty text both give an empty cell; the matching entry in nulls tells them
            // apart.
            row.cells.emplace_back(txt ? std::string(reinterpret_cast<const char*>(txt), len) : std::string());
            row.nulls.push_back(null);
        }
        out.rows.push_back(std::move(row));
    }
    out.affected = sqlite3_changes(db_);
    sqlite3_reset(st);
    return out;
}

void SqliteConn::execScript(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw SqlError("script: " + msg);
    }
}

// IMMEDIATE takes the write lock at once, so two writers never both read and then collide.
void SqliteConn::begin() { execScript("BEGIN IMMEDIATE"); }
void SqliteConn::commit() { execScript("COMMIT"); }
void SqliteConn::rollback() {
    // Outside a transaction, autocommit is on and nothing is done. This also covers errors after
    // which SQLite has already rolled back by itself.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqlPool::Lease SqlitePool::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits without a time limit, so a thread that already holds the lease must not acquire again.
    cv_.wait(lock, [this] { return !busy_; });
    busy_ = true;
    return Lease(this, &conn_);
}

void SqlitePool::release(SqlConn*) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
    }
    cv_.notify_one();
}

}  // namespace srv

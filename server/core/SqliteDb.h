// SqliteDb.h: the embedded driver: one SQLite file in WAL mode, one connection at a time.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "server/core/SqlDb.h"

struct sqlite3;
struct sqlite3_stmt;

namespace srv {

class SqliteConn : public SqlConn {
public:
    // Throws SqlError when the file cannot be opened.
    explicit SqliteConn(const std::string& path);
    ~SqliteConn() override;
    Dialect dialect() const override { return Dialect::Sqlite; }
    SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) override;
    void execScript(const std::string& sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    sqlite3_stmt* prepare(const std::string& sql);
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> cache_;
};

// SQLite allows one writer; a single shared connection behind a lock keeps it simple and
// lets other processes (a second instance) wait on the file lock through busy_timeout.
class SqlitePool : public SqlPool {
public:
    explicit SqlitePool(const std::string& path) : conn_(path) {}
    Lease acquire() override;
    Dialect dialect() const override { return Dialect::Sqlite; }

protected:
    void release(SqlConn*) override;

private:
    SqliteConn conn_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool busy_ = false;
};

}  // namespace srv

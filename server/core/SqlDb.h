// SqlDb.h: the small SQL driver interface the storage runs on (SQLite and PostgreSQL drivers).
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace srv {

enum class Dialect { Sqlite, Postgres };

// Parameters are only ever bound, never spliced into the text: "$1", "$2" ... in the SQL.
using SqlValue = std::variant<int64_t, std::string>;

struct SqlRow {
    std::vector<std::string> cells;
    std::vector<bool> nulls;
    const std::string& str(size_t i) const { return cells.at(i); }
    int64_t num(size_t i) const;
    bool isNull(size_t i) const { return nulls.at(i); }
};

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t affected = 0;
    bool empty() const { return rows.empty(); }
};

struct SqlError : std::runtime_error {
    // A unique or primary-key violation: the caller often expects and handles it.
    bool uniqueViolation = false;
    // A serialization or lock failure: the transaction may simply be tried again.
    bool retryable = false;
    explicit SqlError(const std::string& what, bool unique = false, bool retry = false)
        : std::runtime_error(what), uniqueViolation(unique), retryable(retry) {}
};

// One connection. Statements are prepared once per connection and cached by their text.
class SqlConn {
public:
    virtual ~SqlConn() = default;
    virtual Dialect dialect() const = 0;
    virtual SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Plain statements without parameters (schema changes).
    virtual void execScript(const std::string& sql) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Hands out connections; a lease returns its connection when it ends.
class SqlPool {
public:
    class Lease {
    public:
        Lease(SqlPool* pool, SqlConn* conn) : pool_(pool), conn_(conn) {}
        Lease(Lease&& o) noexcept : pool_(o.pool_), conn_(o.conn_) { o.pool_ = nullptr; }
        Lease(const Lease&) = delete;
        ~Lease() { if (pool_) pool_->release(conn_); }
        SqlConn& operator*() const { return *conn_; }
        SqlConn* operator->() const { return conn_; }

    private:
        SqlPool* pool_;
        SqlConn* conn_;
    };
    virtual ~SqlPool() = default;
    virtual Lease acquire() = 0;
    virtual Dialect dialect() const = 0;

protected:
    virtual void release(SqlConn* conn) = 0;
};

}  // namespace srv

// PgDb.h: the PostgreSQL driver (libpqxx): a pool of connections, prepared statements per connection.
#pragma once
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/core/SqlDb.h"

namespace srv {

class PgConn : public SqlConn {
public:
    // Throws SqlError when the server cannot be reached.
    explicit PgConn(const std::string& url);
    ~PgConn() override;
    Dialect dialect() const override { return Dialect::Postgres; }
    SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) override;
    void execScript(const std::string& sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    void reopenIfBroken();
    // The libpqxx connection and the open explicit transaction, if any.
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<std::string, std::string> prepared_;  // SQL text -> statement name
};

class PgPool : public SqlPool {
public:
    PgPool(const std::string& url, size_t size);
    Lease acquire() override;
    Dialect dialect() const override { return Dialect::Postgres; }

protected:
    void release(SqlConn* conn) override;

private:
    std::vector<std::unique_ptr<PgConn>> all_;
    std::vector<PgConn*> idle_;
    std::mutex mutex_;
    std::condition_variable cv_;
};

}  // namespace srv

// PgDb.cpp: PostgreSQL driver on libpqxx.
#include "server/core/PgDb.h"

#include <pqxx/pqxx>

namespace srv {

struct PgConn::Impl {
    std::string url;
    std::unique_ptr<pqxx::connection> conn;
    std::unique_ptr<pqxx::work> tx;
};

namespace {

[[noreturn]] void rethrow(const std::exception& e) {
    if (const auto* s = dynamic_cast<const pqxx::sql_error*>(&e)) {
        const std::string& state = s->sqlstate();
        throw SqlError(s->what(), state == "23505", state == "40001" || state == "40P01");
    }
    // Retryable: the next attempt opens the connection again.
    if (dynamic_cast<const pqxx::broken_connection*>(&e)) throw SqlError(e.what(), false, true);
    throw SqlError(e.what());
}

}  // namespace

PgConn::PgConn(const std::string& url) {
    try {
        impl_ = std::make_unique<Impl>();
        impl_->url = url;
        impl_->conn = std::make_unique<pqxx::connection>(url);
    } catch (const std::exception& e) {
        throw SqlError(std::string("cannot connect: ") + e.what());
    }
}

PgConn::~PgConn() {
    impl_->tx.reset();
    impl_->conn.reset();
}

void PgConn::reopenIfBroken() {
    // A database restart leaves the connection closed; outside a transaction it is simply
    // opened again (its prepared statements with it).
    if (impl_->tx || impl_->conn->is_open()) return;
    impl_->conn = std::make_unique<pqxx::connection>(impl_->url);
    prepared_.clear();
}

SqlResult PgConn::exec(const std::string& sql, const std::vector<SqlValue>& params) {
    try {
        reopenIfBroken();
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            std::string name = "s" + std::to_string(prepared_.size());
            impl_->conn->prepare(name, sql);
            it = prepared_.emplace(sql, name).first;
        }
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const auto& p : params) {
            if (const auto* n = std::get_if<int64_t>(&p)) texts.push_back(std::to_string(*n));
            else texts.push_back(std::get<std::string>(p));
        }
        pqxx::result r;
        if (impl_->tx) {
            r = impl_->tx->exec_prepared(it->second, pqxx::prepare::make_dynamic_params(texts));
        } else {
            pqxx::work w(*impl_->conn);
            r = w.exec_prepared(it->second, pqxx::prepare::make_dynamic_params(texts));
            w.commit();
        }
        SqlResult out;
        out.affected = static_cast<int64_t>(r.affected_rows());
        for (const auto& row : r) {
            SqlRow o;
            for (const auto& f : row) {
                o.nulls.push_back(f.is_null());
                o.cells.emplace_back(f.is_null() ? std::string() : std::string(f.c_str(), f.size()));
            }
            out.rows.push_back(std::move(o));
        }
        return out;
    } catch (const SqlError&) {
        throw;
    } catch (const std::exception& e) {
        rethrow(e);
    }
}

void PgConn::execScript(const std::string& sql) {
    try {
        if (impl_->tx) {
            impl_->tx->exec(sql);
        } else {
            pqxx::work w(*impl_->conn);
            w.exec(sql);
            w.commit();
        }
    } catch (const std::exception& e) {
        rethrow(e);
    }
}

void PgConn::begin() {
    try {
        reopenIfBroken();
        impl_->tx = std::make_unique<pqxx::work>(*impl_->conn);
    } catch (const std::exception& e) {
        rethrow(e);
    }
}

void PgConn::commit() {
    try {
        if (impl_->tx) impl_->tx->commit();
        impl_->tx.reset();
    } catch (const std::exception& e) {
        impl_->tx.reset();
        rethrow(e);
    }
}

void PgConn::rollback() {
    try {
        if (impl_->tx) impl_->tx->abort();
    } catch (...) {
    }
    impl_->tx.reset();
}

PgPool::PgPool(const std::string& url, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        all_.push_back(std::make_unique<PgConn>(url));
        idle_.push_back(all_.back().get());
    }
}

SqlPool::Lease PgPool::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !idle_.empty(); });
    PgConn* c = idle_.back();
    idle_.pop_back();
    return Lease(this, c);
}

void PgPool::release(SqlConn* conn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(static_cast<PgConn*>(conn));
    }
    cv_.notify_one();
}

}  // namespace srv

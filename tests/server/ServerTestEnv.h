// ServerTestEnv.h: a fresh server storage per test on the backend CTest chose (SQLite, or a
// new database in the shared throwaway PostgreSQL cluster), a settable clock, and helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "server/core/Accounts.h"
#include "server/core/Crypto.h"
#include "server/core/FormCodec.h"
#include "server/core/Router.h"
#include "server/core/ServerTypes.h"
#include "server/core/StorageOpen.h"
#include "tests/common/TempDir.h"

namespace srvtest {

// "sqlite" unless TAVORA_SERVER_BACKEND=postgresql:URLFILE (set by CTest for the PostgreSQL run).
inline std::string backend() {
    const char* b = std::getenv("TAVORA_SERVER_BACKEND");
    return b && std::string(b).rfind("postgresql:", 0) == 0 ? "postgresql" : "sqlite";
}

// The cluster's address, written by pg_cluster.sh start into the file the backend names.
inline std::string clusterUrl() {
    const char* b = std::getenv("TAVORA_SERVER_BACKEND");
    if (!b || backend() != "postgresql") return "";
    std::ifstream in(std::string(b).substr(11));
    std::string url;
    std::getline(in, url);
    return url;
}

// One empty database for one test: a SQLite file in a temp folder, or a PostgreSQL database
// created for it and dropped afterwards.
class TestDatabase {
public:
    TestDatabase() {
        if (backend() == "sqlite") {
            url_ = "sqlite:" + dir_ / "server.sqlite";
            return;
        }
        admin_ = clusterUrl();
        name_ = "t" + srv::randomHex(8);
        if (admin_.empty() || !psql(admin_, "CREATE DATABASE " + name_)) {
            ADD_FAILURE() << "no PostgreSQL cluster (see tests/server/pg_cluster.sh)";
            return;
        }
        url_ = admin_.substr(0, admin_.rfind('/') + 1) + name_;
    }
    ~TestDatabase() {
        if (!name_.empty() && !admin_.empty()) psql(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    const std::string& url() const { return url_; }
    bool isPostgres() const { return !name_.empty(); }
    // Ends every server connection to this database (as a database restart would).
    bool dropConnections() const {
        return psql(admin_, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = \'" + name_ +
                                "\' AND pid <> pg_backend_pid()");
    }
    const TempDir& dir() const { return dir_; }
    std::unique_ptr<srv::Storage> open(size_t pool = 4) const {
        std::string error;
        auto s = srv::openStorage(url_, dir_.path(), pool, &error);
        EXPECT_TRUE(s) << error;
        return s;
    }

private:
    static bool psql(const std::string& url, const std::string& sql) {
        std::string quoted;
        for (char c : sql) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        std::string cmd = "psql -q -v ON_ERROR_STOP=1 '" + url + "' -c '" + quoted + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    TempDir dir_;
    std::string url_, admin_, name_;
};

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    return d;
}

// A form body with every value percent-encoded, as the game sends it.
inline std::string form(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += k + "=" + srv::percentEncode(v);
    }
    return out;
}

// The server's handlers on one test database, on a clock the test moves.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(srv::cryptoInit());
        db = tdb.open();
        ASSERT_TRUE(db);
        ctx = std::make_unique<srv::ServerContext>(srv::ServerContext{*db, {}, [this] { return clock; }});
        ctx->cfg.baseUrl = "https://127.0.0.1:1/";
        ctx->cfg.contentDir = tdb.dir().path() + "content";
    }

    srv::Reply call(const std::string& method, const std::string& path, const std::string& body = "",
                    std::map<std::string, std::string> headers = {}, const std::string& addr = "127.0.0.1") {
        srv::Request r;
        r.method = method;
        size_t q = path.find('?');
        r.path = path.substr(0, q);
        if (q != std::string::npos) {
            auto query = srv::parseForm(path.substr(q + 1));
            if (query) r.query = *query;
        }
        r.headers = std::move(headers);
        r.body = body;
        r.remoteAddr = addr;
        return srv::route(*ctx, nullptr, r);
    }
    srv::Reply run(const std::string& body) { return call("POST", "/engine/run.php", body); }

    // A new account with an access token for the game, as the device flow hands it out.
    struct Player {
        std::string uid, atkn;
    };
    Player newPlayer(const std::string& email = "") {
        static int n = 0;
        std::string e = email.empty() ? "p" + std::to_string(++n) + "@example.org" : email;
        auto r = srv::signUp(*ctx, e, "correct horse", "10.0.0." + std::to_string(n % 200));
        EXPECT_EQ(r.status, srv::SignIn::Ok);
        return Player{r.uid, srv::issueAccessToken(*ctx, r.uid)};
    }
    // initmobile; returns the session token ("" on failure).
    std::string signInGame(const Player& p) {
        auto rep = run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}}));
        auto d = parse(rep.body);
        if (!d.IsObject() || !d.HasMember("data") || !d["data"].HasMember("stkn")) return "";
        return d["data"]["stkn"].GetString();
    }
    int sxs(const srv::Reply& r) {
        auto d = parse(r.body);
        return d.IsObject() && d.HasMember("sxs") && d["sxs"].IsInt() ? d["sxs"].GetInt() : -1;
    }

    TestDatabase tdb;
    std::unique_ptr<srv::Storage> db;
    std::unique_ptr<srv::ServerContext> ctx;
    int64_t clock = 1700000000000;
};

}  // namespace srvtest

// ServerBench.cpp: syncgame round trips per second and p50/p99 latency over loopback TLS with
// 1, 64 and 1000 concurrent clients (the game's HttpClient), on SQLite and on PostgreSQL,
// beside the same number of bare storage writes in the same run; and two server instances
// sharing one PostgreSQL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "server/core/Crypto.h"
#include "server/core/FormCodec.h"
#include "server/core/HttpServer.h"
#include "server/core/Router.h"
#include "server/core/StorageOpen.h"

namespace fs = std::filesystem;

namespace {

// Compares full syncgame round trips through servers in this process with plain storage writes.
// The first env() call makes the certificate, starts PostgreSQL where it can and sets up the
// shared HttpClient. Each run takes a fresh database; a round trip run then starts its Instances
// on it, makes the players through the first one and lets drive() keep one request per player
// going. Servers run on their own threads, while drive() sends and drains the main queue on the
// calling thread.
struct Env {
    std::string dir;  // certificates, SQLite files
    std::string pgAdmin;
    std::string pgState;
    int dbSerial = 0;

    Env() {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array,
        // not a literal.
        char tmpl[] = "/tmp/tavora-bench-XXXXXX";
        dir = std::string(::mkdtemp(tmpl)) + "/";
        std::string cmd = "cd " + dir +
                          " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
                          "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "bench: openssl failed\n");
        pgState = dir + "pg";
        // Durable commits on both sides, so the two backends are compared fairly.
        if (std::system(("TAVORA_PG_FSYNC=on bash " TAVORA_PG_SCRIPT " start " + pgState + " >/dev/null 2>&1").c_str()) == 0) {
            // The first line of the url file is the admin address. If the start fails, pgAdmin
            // stays empty, and the PostgreSQL runs skip themselves on that.
            std::ifstream in(pgState + "/url");
            std::getline(in, pgAdmin);
        }
        // The certificate is self-signed, so it serves as its own CA for the client.
        eng::HttpClient::getInstance().setCaFile(dir + "cert.pem");
        eng::HttpClient::getInstance().setTimeouts(30, 120);
        srv::cryptoInit();
    }
    ~Env() {
        // The cluster's state lies under dir, so it is stopped before the folder is removed.
        std::system(("bash " TAVORA_PG_SCRIPT " stop " + pgState + " >/dev/null 2>&1").c_str());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A fresh database address for one run.
    std::string freshUrl(bool pg) {
        // Both backends share the counter, so a name is not used twice in a process: bench1.sqlite
        // may be followed by database bench2.
        ++dbSerial;
        if (!pg) return "sqlite:" + dir + "bench" + std::to_string(dbSerial) + ".sqlite";
        std::string name = "bench" + std::to_string(dbSerial);
        std::system(("psql -q '" + pgAdmin + "' -c 'CREATE DATABASE " + name + "' >/dev/null 2>&1").c_str());
        // Swaps the last path segment for the new name: an address ending in /postgres becomes one
        // ending in /bench3.
        return pgAdmin.substr(0, pgAdmin.rfind('/') + 1) + name;
    }
};

Env& env() {
    // Built on first use, so registering the benchmarks starts neither openssl nor PostgreSQL.
    static Env e;
    return e;
}

struct Instance {
    // ctx is built on *db and server on *ctx. Members are destroyed in reverse order, so keep this
    // order when adding fields.
    std::unique_ptr<srv::Storage> db;
    std::unique_ptr<srv::ServerContext> ctx;
    std::unique_ptr<srv::HttpServer> server;
    std::thread thread;
    int port = 0;
    Instance(const std::string& url, int threads) {
        std::string error;
        db = srv::openStorage(url, env().dir, 32, &error);
        if (!db) std::fprintf(stderr, "bench: %s\n", error.c_str());
        ctx = std::make_unique<srv::ServerContext>(srv::ServerContext{*db, {}, srv::systemNowMs});
        // makePlayers sends one initmobile per player from a single address, up to 1000 in a run,
        // so the limits are raised out of reach.
        ctx->cfg.initPerAccount = ctx->cfg.initPerAddress = 1 << 30;
        ctx->cfg.threads = threads;
        server = std::make_unique<srv::HttpServer>(*ctx, env().dir + "cert.pem", env().dir + "key.pem");
        server->setLogSink(nullptr);
        // Port 0 lets the system pick a free one, so two instances can run side by side. Binding
        // before the thread starts means port is set when the constructor returns.
        port = server->bind("127.0.0.1", 0);
        thread = std::thread([this] { server->run(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Instance() {
        // run() has to return before join() can, and the thread uses this, so it must end before
        // the members go.
        server->stop();
        thread.join();
    }
};

struct Player {
    std::string uid, stkn;
    int64_t tstmp = 1700000000000;
};

// Players made straight in the storage (password hashing is not what is measured).
std::vector<Player> makePlayers(Instance& in, int n) {
    std::vector<Player> out;
    for (int i = 0; i < n; ++i) {
        srv::Account a{"bench" + std::to_string(i) + srv::randomHex(4), "b" + srv::randomHex(6) + "@example.org", "x", 0};
        in.db->createAccount(a);
        std::string atkn = srv::randomToken();
        // The storage gets the token's SHA-256, while the request below carries the token itself.
        // The time given is one hour ahead.
        in.db->putToken("access", srv::sha256Hex(atkn), a.uid, srv::systemNowMs() + 3600000);
        srv::Request rq;
        rq.method = "POST";
        rq.path = "/engine/run.php";
        rq.body = "action=initmobile&uid=" + a.uid + "&atkn=" + atkn;
        rq.remoteAddr = "127.0.0.1";
        // Calls the router directly, so making players costs no TLS connection.
        srv::Reply r = srv::route(*in.ctx, nullptr, rq);
        auto at = r.body.find("\"stkn\":\"");
        // The searched text is 8 characters long, so the value starts at at + 8, and 64 characters
        // of it are taken.
        out.push_back(Player{a.uid, r.body.substr(at + 8, 64)});
    }
    return out;
}

// Changes the player: each call raises tstmp, so no two bodies of a player are alike. The first
// carries 1700000000001 and coins 1.
std::string syncBody(Player& p) {
    ++p.tstmp;
    const std::string props = "{\"coins\":" + std::to_string(p.tstmp % 1000) +
                              ",\"cats\":{\"80s\":{\"lo\":[3,1,2,4,5,6,7,8,9,10],\"li\":2,\"ld\":{\"a\":[1,4],\"d\":[2]}}}}";
    return "action=syncgame&uid=" + p.uid + "&stkn=" + p.stkn + "&tstmp=" + std::to_string(p.tstmp) +
           "&props=" + srv::percentEncode(props);
}

// Keeps `clients` requests in flight until `total` round trips are done; returns latencies (ms).
std::vector<double> drive(const std::vector<int>& ports, std::vector<Player>& players, int total, int* failures) {
    using clock = std::chrono::steady_clock;
    std::vector<double> lat;
    lat.reserve(static_cast<size_t>(total));
    // Plain counters without a lock: this relies on the callbacks running inside drain() on this
    // thread.
    int sent = 0, done = 0;
    // Sends one request for client i, and its callback calls next(i) again, so a client never has
    // two in flight. Fast clients may send more than slow ones.
    std::function<void(size_t)> next = [&](size_t i) {
        // Tests sent rather than done, since requests still in flight would otherwise push the
        // count past total.
        if (sent >= total) return;
        ++sent;
        eng::HttpRequest rq;
        rq.method = eng::HttpRequest::Method::POST;
        // A client stays with one instance: with two, even indexes go to the first and odd ones to
        // the second.
        rq.url = "https://127.0.0.1:" + std::to_string(ports[i % ports.size()]) + "/engine/run.php";
        rq.body = syncBody(players[i]);
        rq.strict = true;
        // Taken after the body is built, so encoding is not part of the latency.
        auto start = clock::now();
        eng::HttpClient::getInstance().send(std::move(rq), [&, i, start](const eng::HttpResponse& r) {
            lat.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
            // A failed request still counts in done and in the latencies, so errors cannot keep
            // the loop below from ending.
            if (!r.succeeded || r.bodyString() != "{\"sxs\":1}") ++*failures;
            ++done;
            next(i);
        });
    };
    for (size_t i = 0; i < players.size(); ++i) next(i);
    // The callbacks hold references to this function's locals, so it must not return before the
    // last one has run.
    while (done < total) {
        eng::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return lat;
}

void report(benchmark::State& state, std::vector<double> lat, double seconds, int failures) {
    std::sort(lat.begin(), lat.end());
    // Takes the sorted value at index p * size, held to the last one: of 2000 latencies, p50 is
    // index 1000 and p99 index 1980.
    auto pct = [&](double p) { return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, size_t(p * lat.size()))]; };
    state.counters["round_trips_per_s"] = static_cast<double>(lat.size()) / seconds;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["failures"] = failures;
}

// args: backend (0 SQLite, 1 PostgreSQL), clients, instances, worker threads per instance
void BM_SyncRoundTrips(benchmark::State& state) {
    const bool pg = state.range(0) == 1;
    const int clients = static_cast<int>(state.range(1));
    const int instances = static_cast<int>(state.range(2));
    const int threads = static_cast<int>(state.range(3));
    if (pg && env().pgAdmin.empty()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    const std::string url = env().freshUrl(pg);
    std::vector<std::unique_ptr<Instance>> servers;
    for (int i = 0; i < instances; ++i) servers.push_back(std::make_unique<Instance>(url, threads));
    std::vector<int> ports;
    for (auto& s : servers) ports.push_back(s->port);
    // Made through the first instance only; the others find the players in the shared database.
    std::vector<Player> players = makePlayers(*servers[0], clients);
    // 1 and 64 clients make 2000 round trips; 1000 clients make 4000, about four each.
    const int total = std::max(2000, clients * 4);
    int failures = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto lat = drive(ports, players, total, &failures);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only the drive() time is reported, which UseManualTime at registration asks for;
        // starting servers and making players stay out.
        state.SetIterationTime(secs);
        report(state, std::move(lat), secs, failures);
    }
}

// The same number of saved-game writes straight into the storage, one after the other.
void BM_BareWrites(benchmark::State& state) {
    const bool pg = state.range(0) == 1;
    if (pg && env().pgAdmin.empty()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    std::string error;
    auto db = srv::openStorage(env().freshUrl(pg), env().dir, 4, &error);
    srv::Account a{"bare", "bare@example.org", "x", 0};
    db->createAccount(a);
    const int total = 2000;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < total; ++i) {
            // Read again each round because the commit passes the version it started from. The
            // rate therefore covers a load and a commit.
            auto st = db->loadState("bare");
            srv::GameState next = *st;
            next.coins = i;
            next.lts = 1700000000000 + i;
            next.cats = "{\"80s\":{\"li\":2}}";
            db->commitState("bare", next, st->version, 0, nullptr);
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(secs);
        state.counters["writes_per_s"] = total / secs;
    }
}

}  // namespace

BENCHMARK(BM_BareWrites)->ArgNames({"pg"})->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// Args follow ArgNames. 1040 threads outnumber the 1000 clients, against 64 that do not; two
// instances with 520 each keep that total.
BENCHMARK(BM_SyncRoundTrips)
    ->ArgNames({"pg", "clients", "instances", "threads"})
    ->Args({0, 1, 1, 64})->Args({0, 64, 1, 64})->Args({0, 1000, 1, 64})->Args({0, 1000, 1, 1040})
    ->Args({1, 1, 1, 64})->Args({1, 64, 1, 64})->Args({1, 1000, 1, 64})->Args({1, 1000, 1, 1040})
    ->Args({1, 64, 2, 64})->Args({1, 1000, 2, 520})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

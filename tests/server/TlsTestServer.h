// TlsTestServer.h: a local certificate authority for tests and tavora-server's HTTP layer
// running in this process on a free loopback port, reached through the game's HttpClient.
#pragma once
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "server/core/HttpServer.h"
#include "tests/common/TempDir.h"

namespace srvtest {

// A CA and a server certificate for 127.0.0.1 signed by it, plus a self-signed one that no
// client trusts, made with the openssl tool.
class TestCa {
public:
    TestCa() {
        const std::string d = dir_.path();
        std::string cmd =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TavoraTestCA "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
            "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1";
        ok_ = std::system(("(" + cmd + ") >/dev/null 2>&1").c_str()) == 0;
    }
    bool ok() const { return ok_; }
    std::string ca() const { return dir_ / "ca.pem"; }
    std::string cert() const { return dir_ / "server.pem"; }
    std::string key() const { return dir_ / "server.key"; }
    std::string selfCert() const { return dir_ / "self.pem"; }
    std::string selfKey() const { return dir_ / "self.key"; }

private:
    TempDir dir_;
    bool ok_ = false;
};

class RunningServer {
public:
    RunningServer(srv::ServerContext& ctx, const std::string& cert, const std::string& key)
        : server_(ctx, cert, key) {
        server_.setLogSink([](const std::string&) {});
        port_ = server_.bind("127.0.0.1", 0);
        if (port_ > 0) thread_ = std::thread([this] { server_.run(); });
        // Wait until it accepts.
        for (int i = 0; i < 200 && port_ > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RunningServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

private:
    srv::HttpServer server_;
    int port_ = -1;
    std::thread thread_;
};

// Drains the main queue until pred holds (the game's replies arrive there).
template <class Pred>
bool pumpUntil(Pred pred, double seconds = 15) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        eng::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::optional<eng::HttpResponse> fetch(eng::HttpRequest rq, double wait = 15) {
    std::optional<eng::HttpResponse> got;
    eng::HttpClient::getInstance().send(std::move(rq), [&](const eng::HttpResponse& r) { got = r; });
    pumpUntil([&] { return got.has_value(); }, wait);
    return got;
}

}  // namespace srvtest

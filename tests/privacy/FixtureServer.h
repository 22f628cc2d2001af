// FixtureServer.h: a small loopback HTTP or HTTPS server for the privacy and support tests: it
// serves fixed pages and records every request with its exact body.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fixture {

struct Request {
    std::string method, target, path;  // target keeps the query; path does not
    std::map<std::string, std::string> headers;  // lower-case names, values as sent
    std::string body;
};

struct Page {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
};

class Server {
public:
    // tls: a self-signed certificate for 127.0.0.1 is made at start; caFile() names it.
    explicit Server(bool tls);
    ~Server();
    bool ok() const { return listenFd_ >= 0 && (!tls_ || ctx_); }
    int port() const { return port_; }
    std::string base() const;  // "http(s)://127.0.0.1:PORT/"
    const std::string& caFile() const { return caFile_; }

    void route(const std::string& path, Page page);
    std::vector<Request> requests();
    // Waits (real time) until at least n requests arrived.
    bool waitForRequests(size_t n, int timeoutMs = 5000);

private:
    void run();
    void serve(int fd);
    bool makeCertificate();

    bool tls_;
    int listenFd_ = -1;
    int port_ = 0;
    void* ctx_ = nullptr;  // SSL_CTX
    std::string caFile_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Page> routes_;
    std::vector<Request> requests_;
};

}  // namespace fixture

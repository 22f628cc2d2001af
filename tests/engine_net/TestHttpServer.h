// TestHttpServer.h: a tiny HTTP/1.1 server on 127.0.0.1 for the client tests.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

struct ServerRequest {
    std::string method, path;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

// Routes: /echo (method, path, headers and body back as text), /big?n=BYTES (a pattern of
// that many bytes), /silent (accepts and never answers), /redirect?to=URL (302 to URL),
// /stream?n=BYTES (the /big pattern without a Content-Length), anything else 404.
class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<ServerRequest> requests();

private:
    void run();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<ServerRequest> requests_;
    std::vector<int> held_;  // silent connections, closed on stop
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

// The byte the /big route sends at offset i.
inline char bigByte(size_t i) { return static_cast<char>('a' + (i * 7 + i / 251) % 26); }

}  // namespace testnet

// HttpServer.h: the sockets: cpp-httplib over TLS (or plain HTTP for loopback tests), one log
// line per request, body caps and the transport-level test faults.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "server/core/Faults.h"
#include "server/core/ServerTypes.h"

namespace httplib {
class Server;
}

namespace srv {

class HttpServer {
public:
    // Empty certificate and key: plain HTTP (only for loopback tests; the program refuses it
    // on other addresses).
    HttpServer(ServerContext& ctx, const std::string& certFile, const std::string& keyFile);
    ~HttpServer();
    bool valid() const;
    // Port 0 picks a free one; returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the socket failed.
    bool run();
    void stop();
    // Where the request lines go (stderr by default).
    void setLogSink(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }

private:
    ServerContext& ctx_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<Faults> faults_;
    std::function<void(const std::string&)> log_;
};

}  // namespace srv

// TestHttpServer.cpp: accept loop and request parsing for the loopback test server.
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace testnet {

namespace {

// send may take only part of the data, so the loop continues from the offset reached. MSG_NOSIGNAL
// turns a write to a closed connection into an error; otherwise SIGPIPE would end the test
// process.
bool sendAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length is taken from the body, and "Connection: close" tells the client not to reuse a
// connection that serves one request.
std::string reply(int code, const char* reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

TestHttpServer::TestHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so servers in parallel test runs do not collide.
    // getsockname reads the choice back.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 16);
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, as run uses listenFd_ straight away. The socket is listening by now, so a
    // client may connect as soon as the constructor returns.
    thread_ = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() {
    // The order matters: the thread is told to stop and joined before any descriptor is closed, as
    // it polls listenFd_. After the join nothing else touches held_, so it needs no lock.
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
    for (int fd : held_) ::close(fd);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ServerRequest> TestHttpServer::requests() {
    // The server thread may be adding a request at this moment, so the list is copied under the
    // lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestHttpServer::run() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms limit brings the loop back to check stop_, so the destructor does not wait
        // long for an idle server.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        // Requests are served one after another on this thread; later connections wait in the
        // listen queue.
        if (fd >= 0) serve(fd);
    }
}

// One request per connection; reads with a poll so a stop never hangs on a quiet client.
void TestHttpServer::serve(int fd) {
    std::string data;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    char buf[65536];
    // Returns true once some bytes were added to data, and false on stop, on an error or when the
    // client closed the connection.
    auto readMore = [&]() {
        for (;;) {
            if (stop_) return false;
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r == 0) continue;
            if (r < 0) return false;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
            return true;
        }
    };
    // The headers may arrive in several pieces, so the search for the blank line is repeated after
    // each read.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) {
            ::close(fd);
            return;
        }
    ServerRequest rq;
    size_t lineEnd = data.find("\r\n");
    std::string first = data.substr(0, lineEnd);
    // For "GET /echo HTTP/1.1" the spaces are at 3 and 9, so the method is the first 3 characters
    // and the path the 5 characters from position 4.
    size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
    rq.method = first.substr(0, sp1);
    rq.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t at = lineEnd + 2;
    while (at < headerEnd) {
        // Always finds a line end, as headerEnd is itself the position of the one closing the last
        // header.
        size_t e = data.find("\r\n", at);
        std::string line = data.substr(at, e - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            // If a header name is repeated, the last value replaces the earlier ones.
            rq.headers[lower(line.substr(0, colon))] = value;
        }
        at = e + 2;
    }
    if (auto it = rq.headers.find("content-length"); it != rq.headers.end())
        contentLength = std::stoul(it->second);
    // The 4 is the length of the "\r\n\r\n" after the headers. Part of the body may have come with
    // them, so the total is compared, not the bytes read from here on.
    while (data.size() < headerEnd + 4 + contentLength)
        if (!readMore()) {
            ::close(fd);
            return;
        }
    rq.body = data.substr(headerEnd + 4, contentLength);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the reply goes out, so a test that has its reply will find the request
        // in requests().
        requests_.push_back(rq);
    }

    if (rq.path == "/silent") {
        // The descriptor is kept open and unanswered; closing it would give the client an error at
        // once instead of a wait.
        held_.push_back(fd);
        return;
    }
    std::string out;
    if (rq.path == "/echo") {
        std::string body = rq.method + " " + rq.path + "\n";
        for (const auto& [k, v] : rq.headers) body += k + ": " + v + "\n";
        body += "\n" + rq.body;
        out = reply(200, "OK", body);
    } else if (rq.path.rfind("/big?n=", 0) == 0) {
        // The prefix "/big?n=" is 7 characters long, so the number starts at index 7. The
        // /redirect and /stream routes skip 13 and 10 in the same way.
        size_t n = std::stoul(rq.path.substr(7));
        std::string body(n, '\0');
        for (size_t i = 0; i < n; ++i) body[i] = bigByte(i);
        out = reply(200, "OK", body);
    } else if (rq.path.rfind("/redirect?to=", 0) == 0) {
        out = "HTTP/1.1 302 Found\r\nLocation: " + rq.path.substr(13) +
              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (rq.path.rfind("/stream?n=", 0) == 0) {
        // No Content-Length: the body ends when the connection closes.
        size_t n = std::stoul(rq.path.substr(10));
        out = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        for (size_t i = 0; i < n; ++i) out += bigByte(i);
    } else {
        out = reply(404, "Not Found", "no such page");
    }
    // The result is not used, because a client that hits its size limit may hang up half way
    // through the reply.
    sendAll(fd, out);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

int closedPort() {
    // Binds without listening to learn a free port, then releases it. The port is not reserved
    // afterwards, so a caller that wants to bind it must be ready to try again.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

}  // namespace testnet

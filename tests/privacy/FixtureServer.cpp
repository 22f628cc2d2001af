// FixtureServer.cpp: accept loop, request parsing and the optional TLS layer of the fixture.
#include "FixtureServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace fixture {

namespace {

// A small HTTP server on the loopback address that answers from a table of pages and keeps a
// record of what was asked, over TLS if wanted. The constructor prepares the certificate and
// socket before it starts the thread; that thread accepts connections one at a time and serves one
// request on each. Tests change routes and read requests from their own thread, so both tables are
// touched only under the mutex. Destruction stops and joins the thread before it releases what the
// thread uses.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Cuts spaces and tabs from both ends and a carriage return from the end: for " 12" a is 1 and b
// is 2, giving "12". Text of blanks alone gives an empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension is freed here.
void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

}  // namespace

Server::Server(bool tls) : tls_(tls) {
    if (tls_ && !makeCertificate()) return;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    // getsockname below reads back the one chosen.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since the thread uses the socket and the TLS context straight away. The early
    // returns above leave it unstarted, which is why the destructor checks joinable().
    thread_ = std::thread([this] { run(); });
}

// The thread notices stop_ when its current poll or request ends. Closing the socket or freeing
// the context before the join would pull them from under it.
Server::~Server() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
    if (!caFile_.empty()) std::remove(caFile_.c_str());
}

bool Server::makeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
    // Valid from an hour ago until a day from now, so a small clock difference does not matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, so a client that trusts this one file can verify the
    // server.
    X509_set_issuer_name(cert, name);
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    // Clients that connect by IP address compare it with this entry, so it must match the host in
    // base().
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    // The signature covers all the fields above, so they have to be set before this.
    X509_sign(cert, key, EVP_sha256());

    // Must be a writable array: mkstemp replaces the X's in place with the name it created.
    char path[] = "/tmp/tavora-fixture-ca-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) return false;
    FILE* f = ::fdopen(fd, "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    caFile_ = path;

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to the certificate and key, so the local ones can be
    // released.
    X509_free(cert);
    EVP_PKEY_free(key);
    ctx_ = ctx;
    return true;
}

std::string Server::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

void Server::route(const std::string& path, Page page) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(page);
}

std::vector<Request> Server::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Checks every 5 ms on a clock that does not jump with the system time, and once more after the
// deadline, so a timeout of 0 still gets one check. Each look copies the list under the lock.
bool Server::waitForRequests(size_t n, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (requests().size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return requests().size() >= n;
}

void Server::run() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit brings the loop back to stop_ even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        serve(fd);
        ::close(fd);
    }
}

void Server::serve(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) <= 0) {
            SSL_free(ssl);
            return;
        }
    }
    // Returns zero or less on end, error or, for plain connections, three seconds of silence;
    // callers stop reading on each of these.
    std::function<long(char*, size_t)> readSome = [&](char* b, size_t n) -> long {
        if (ssl) return SSL_read(ssl, b, static_cast<int>(n));
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) return -1;
        return ::recv(fd, b, n, 0);
    };
    auto writeAll = [&](const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            // One call may send only part of the text, so the offset moves on by what was taken.
            // MSG_NOSIGNAL turns a client that hung up into an error instead of a signal that
            // would end the test program.
            long n = ssl ? SSL_write(ssl, s.data() + off, static_cast<int>(s.size() - off))
                         : ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<size_t>(n);
        }
    };
    std::string data;
    char buf[4096];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        long n = readSome(buf, sizeof buf);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    // The client left before finishing its headers, so nothing is recorded and no answer is sent.
    if (headerEnd == std::string::npos) {
        if (ssl) SSL_free(ssl);
        return;
    }
    Request r;
    size_t lineEnd = data.find("\r\n");
    std::string first = data.substr(0, lineEnd);
    // For "GET /more-apps?app=x HTTP/1.1" the spaces are at 3 and 20, so the target is the 16
    // characters from 4. The path is cut at the question mark to "/more-apps"; without one, it is
    // the whole target.
    size_t s1 = first.find(' '), s2 = first.rfind(' ');
    r.method = first.substr(0, s1);
    r.target = first.substr(s1 + 1, s2 - s1 - 1);
    r.path = r.target.substr(0, r.target.find('?'));
    size_t pos = lineEnd + 2;
    // headerEnd is where the last header's line break begins, so that line is still read and pos
    // then moves past the end. A request without headers skips the loop.
    while (pos < headerEnd) {
        size_t e = data.find("\r\n", pos);
        std::string line = data.substr(pos, e - pos);
        size_t colon = line.find(':');
        // Splits at the first colon, so a value such as a host with a port stays whole. Names are
        // stored in lower case, which lets content-length be found however it was written.
        if (colon != std::string::npos) r.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        pos = e + 2;
    }
    size_t length = r.headers.count("content-length") ? std::strtoul(r.headers["content-length"].c_str(), nullptr, 10) : 0;
    // Reading up to the blank line may already have brought in part of the body; the loop fetches
    // only what is still lacking.
    r.body = data.substr(headerEnd + 4);
    while (r.body.size() < length) {
        long n = readSome(buf, sizeof buf);
        if (n <= 0) break;
        r.body.append(buf, static_cast<size_t>(n));
    }
    Page page;
    bool found;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the answer goes out, so whoever has the reply also finds the request,
        // including one without a route. The page is copied so that the lock is not held while
        // writing.
        requests_.push_back(r);
        auto it = routes_.find(r.path);
        found = it != routes_.end();
        if (found) page = it->second;
    }
    if (!found) page = Page{404, "text/plain", "not found"};
    writeAll("HTTP/1.1 " + std::to_string(page.status) + " X\r\nContent-Type: " + page.contentType +
             "\r\nConnection: close\r\nContent-Length: " + std::to_string(page.body.size()) + "\r\n\r\n" + page.body);
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}

}  // namespace fixture

// main.cpp: tavora-server, the game's own server (save sync, time, content, sign-in, pages).
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ServerOptions.h"
#include "server/core/Crypto.h"
#include "server/core/HttpServer.h"
#include "server/core/StorageOpen.h"

namespace {
// Brings up the server process: options are parsed, the crypto library and the database are
// started, a context of settings and clock is filled, then the HTTP server is bound and run until
// it returns. The order matters, because the server is built on that context and the default base
// URL and the port file need the port that bind returned. gServer is shared with the signal
// handler, which has no other way to reach the server object on main's stack. Bad options exit
// with 2, a failed start or run with 1.
srv::HttpServer* gServer = nullptr;
void onSignal(int) {
    // The handlers stay installed after run() has returned and gServer is null again, so a late
    // signal does nothing.
    if (gServer) gServer->stop();
}
}  // namespace

int main(int argc, char** argv) {
    ServerOptions o;
    std::string error;
    if (!parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        std::fprintf(stderr, "tavora-server: %s\n%s", error.c_str(), serverUsage().c_str());
        return 2;
    }
    if (o.help) {
        std::printf("%s", serverUsage().c_str());
        return 0;
    }
    if (o.version) {
        std::printf("tavora-server %s\n", TAVORA_VERSION);
        return 0;
    }
    if (!srv::cryptoInit()) {
        std::fprintf(stderr, "tavora-server: the crypto library did not start\n");
        return 1;
    }
    auto db = srv::openStorage(o.database, o.dataDir, static_cast<size_t>(o.pool), &error);
    if (!db) {
        std::fprintf(stderr, "tavora-server: database: %s\n", error.c_str());
        return 1;
    }
    // ctx refers to *db, so db is declared first and is destroyed after both ctx and the server.
    srv::ServerContext ctx{*db, {}, srv::systemNowMs};
    if (o.testClock) {
        // A test's day: the clock starts at the given time and runs on from there.
        const int64_t startMs = o.testClock * 1000, realStart = srv::systemNowMs();
        // testClock is in seconds and 0 keeps the real clock. With testClock 1000, a call two
        // seconds after the start gives 1000000 + 2000 = 1002000 ms.
        ctx.now = [startMs, realStart] { return startMs + (srv::systemNowMs() - realStart); };
    }
    ctx.cfg.contentDir = o.contentDir;
    ctx.cfg.testFaults = o.testFaults;
    ctx.cfg.secureCookies = !o.plainHttp;
    ctx.cfg.threads = o.threads;
    ctx.cfg.minimumVersion = o.minimumVersion;
    ctx.cfg.version = TAVORA_VERSION;
    // An IPv6 address needs brackets in a URL to keep its colons apart from the port's: "::1"
    // becomes "[::1]".
    const std::string shownHost = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    if (!o.uploadSecretFile.empty()) {
        std::ifstream in(o.uploadSecretFile);
        std::getline(in, ctx.cfg.uploadSecret);
        // getline leaves the string empty for a missing file as well as for an empty first line,
        // so one check covers both.
        if (ctx.cfg.uploadSecret.empty()) {
            std::fprintf(stderr, "tavora-server: the upload secret file is empty or unreadable\n");
            return 1;
        }
    }
    srv::HttpServer server(ctx, o.tlsCert, o.tlsKey);
    if (!server.valid()) {
        std::fprintf(stderr, "tavora-server: cannot load the TLS certificate or key\n");
        return 1;
    }
    int port = server.bind(o.host, o.port);
    if (port < 0) {
        std::fprintf(stderr, "tavora-server: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    ctx.cfg.baseUrl = !o.baseUrl.empty() ? o.baseUrl
                                         : std::string(o.plainHttp ? "http://" : "https://") + shownHost + ":" +
                                               std::to_string(port) + "/";
    if (ctx.cfg.baseUrl.back() != '/') ctx.cfg.baseUrl += '/';
    if (!o.portFile.empty()) {
        // Written under a temporary name and then renamed, so that a script waiting for the port
        // file does not read it half written. The inner block closes the stream before the rename.
        std::string tmp = o.portFile + ".tmp";
        {
            std::ofstream out(tmp);
            out << port << "\n";
        }
        std::rename(tmp.c_str(), o.portFile.c_str());
    }
    gServer = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a connection the peer has closed raises SIGPIPE, which by default ends the
    // process; ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "tavora-server %s: %s on %s:%d (%s)\n", TAVORA_VERSION, db->backendName(), o.host.c_str(),
                 port, o.plainHttp ? "plain http" : "tls");
    bool ok = server.run();
    gServer = nullptr;
    return ok ? 0 : 1;
}

// ServerTypes.h: the request and reply every handler sees, and the context it runs in.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/core/Storage.h"

namespace srv {

struct Request {
    std::string method;
    std::string path;                           // decoded
    std::map<std::string, std::string> query;   // decoded
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
    std::string remoteAddr;
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set for a file reply: the body is streamed from this path instead.
    std::string filePath;
    uint64_t fileSize = 0;
};

struct ServerConfig {
    // Address the pages link to (the game's /link page, the device flow's verification address).
    std::string baseUrl = "https://127.0.0.1:8765/";
    std::string contentDir;
    // Shared with the game for the e-mail upload; empty turns that endpoint off.
    std::string uploadSecret;
    bool testFaults = false;
    // Cookies carry Secure (off only for a plain-http loopback server).
    bool secureCookies = true;
    std::string version = "0.0.0";
    std::string minimumVersion = "0.0.0";
    std::string storeUrl = "market://details?id=com.tavora.crossword";
    std::string moreAppsScheme = "tavora";
    int64_t accessTokenMs = 90LL * 24 * 3600 * 1000;
    int64_t sessionMs = 30LL * 24 * 3600 * 1000;
    int64_t webSessionMs = 7LL * 24 * 3600 * 1000;
    int64_t deviceCodeMs = 10LL * 60 * 1000;
    int devicePollSeconds = 5;
    // Per minute.
    int signInPerAddress = 20;
    int signInPerAccount = 10;
    int pollPerAddress = 60;
    int initPerAddress = 60;
    int initPerAccount = 30;
    size_t maxBody = 256 * 1024;
    // How long an idle kept-alive connection stays open (also how long stop() may wait).
    int keepAliveSeconds = 5;
    // Worker threads; each serves one connection while it is kept alive, so this is also
    // the number of clients served at once (the others wait for a free worker).
    int threads = 64;
};

struct ServerContext {
    Storage& db;
    ServerConfig cfg;
    // Milliseconds since 1970; tests set the clock.
    std::function<int64_t()> now;
};

Reply jsonReply(int status, std::string body);
// True while the key has stayed within limit hits in the current minute (each call counts).
bool withinRate(ServerContext& ctx, const std::string& key, int limit);
int64_t systemNowMs();

}  // namespace srv

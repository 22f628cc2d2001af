// ServerOptions.h: tavora-server's command-line flags.
#pragma once
#include <string>
#include <vector>

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8765;
    std::string dataDir = ".";
    std::string database;  // "" = SQLite in the data folder
    std::string contentDir;
    std::string tlsCert, tlsKey;
    std::string uploadSecretFile;
    std::string baseUrl;   // "" = https://HOST:PORT/
    std::string portFile;  // written with the bound port once listening (tests use port 0)
    bool plainHttp = false;  // loopback only
    bool testFaults = false;
    long long testClock = 0;  // seconds the clock starts from (tests, with --test-faults)
    int pool = 16;
    int threads = 64;
    std::string minimumVersion = "0.0.0";  // older games are told to update
    bool help = false, version = false;
};

// Accepts "--flag VALUE" and "--flag=VALUE"; false with a message on a bad flag or value.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& out, std::string& error);
std::string serverUsage();
bool isLoopbackHost(const std::string& host);

// ServerOptions.cpp: flag parsing for tavora-server.
#include "ServerOptions.h"

#include <cstdlib>

// Turns the argument list into a ServerOptions in two passes. The loop reads one flag at a time
// and checks each value by itself; rules that tie flags together wait until the whole list is
// read, so the order of flags does not matter. isLoopbackHost() serves the last of those rules, on
// the host that --listen left behind. The first problem ends parsing with a message in error.
bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Values are written to out as they are read, so after a false return it may be partly filled.
// Flags that are not given leave their fields alone, and a repeated flag overwrites the earlier
// value. The first element is already parsed as a flag, so args must not start with the program
// name.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        bool inlineValue = false;
        // Splits at the first '=' only, so a value may contain more of them:
        // "--database=sqlite:a=b" gives the flag "--database" and the value "sqlite:a=b".
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        // Called only by flags that take a value. With the two-argument form it moves i forward,
        // so the loop does not read the value as the next flag; the value is taken as it stands,
        // even if it begins with dashes.
        auto need = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        if (flag == "--help" || flag == "-h") out.help = true;
        else if (flag == "--version") out.version = true;
        else if (flag == "--test-faults") out.testFaults = true;
        else if (flag == "--plain-http") out.plainHttp = true;
        else if (flag == "--listen") {
            if (!need()) return false;
            // The last colon separates the port, since an IPv6 host has colons of its own:
            // "[::1]:8765" splits into "[::1]" and "8765".
            auto colon = value.rfind(':');
            if (colon == std::string::npos) {
                error = "--listen wants HOST:PORT";
                return false;
            }
            out.host = value.substr(0, colon);
            // Without its brackets the host becomes "::1", the form isLoopbackHost() compares
            // with.
            if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']')
                out.host = out.host.substr(1, out.host.size() - 2);
            char* end = nullptr;
            long p = std::strtol(value.c_str() + colon + 1, &end, 10);
            // The port must be digits to the very end: "80x" stops strtol at the x. "host:" would
            // parse as 0 with nothing left over, so the empty port needs its own test. Port 0
            // itself is accepted.
            if (out.host.empty() || !end || *end || p < 0 || p > 65535 || colon + 1 == value.size()) {
                error = "--listen wants HOST:PORT";
                return false;
            }
            out.port = static_cast<int>(p);
        } else if (flag == "--data-dir") {
            if (!need()) return false;
            out.dataDir = value;
        } else if (flag == "--database") {
            if (!need()) return false;
            out.database = value;
        } else if (flag == "--content") {
            if (!need()) return false;
            out.contentDir = value;
        } else if (flag == "--tls-cert") {
            if (!need()) return false;
            out.tlsCert = value;
        } else if (flag == "--tls-key") {
            if (!need()) return false;
            out.tlsKey = value;
        } else if (flag == "--upload-secret-file") {
            if (!need()) return false;
            out.uploadSecretFile = value;
        } else if (flag == "--base-url") {
            if (!need()) return false;
            out.baseUrl = value;
        } else if (flag == "--port-file") {
            if (!need()) return false;
            out.portFile = value;
        } else if (flag == "--pool") {
            if (!need()) return false;
            out.pool = std::atoi(value.c_str());
            // The lower bound also catches text with no number in it, for which atoi returns 0.
            if (out.pool < 1 || out.pool > 256) {
                error = "--pool wants 1..256";
                return false;
            }
        } else if (flag == "--test-clock") {
            if (!need()) return false;
            out.testClock = std::atoll(value.c_str());
            // Zero has to be refused here because testClock 0 stands for "not given" in the check
            // after the loop.
            if (out.testClock <= 0) {
                error = "--test-clock wants seconds since 1970";
                return false;
            }
        } else if (flag == "--minimum-version") {
            if (!need()) return false;
            out.minimumVersion = value;
        } else if (flag == "--threads") {
            if (!need()) return false;
            out.threads = std::atoi(value.c_str());
            if (out.threads < 1 || out.threads > 4096) {
                error = "--threads wants 1..4096";
                return false;
            }
        } else {
            error = "unknown flag " + flag;
            return false;
        }
    }
    // Asking for help or the version must work alone; without this condition a bare "--help" would
    // fail for lack of TLS files.
    if (!out.help && !out.version) {
        if (out.tlsCert.empty() != out.tlsKey.empty()) {
            error = "--tls-cert and --tls-key go together";
            return false;
        }
        // Looking at the certificate alone is enough: the check above has made sure that both
        // files are given or neither is.
        if (out.tlsCert.empty() && !out.plainHttp) {
            error = "TLS is required: give --tls-cert and --tls-key (or --plain-http on loopback)";
            return false;
        }
        if (out.testClock && !out.testFaults) {
            error = "--test-clock is for tests: it needs --test-faults";
            return false;
        }
        if (out.plainHttp && !isLoopbackHost(out.host)) {
            error = "--plain-http is only allowed on a loopback address";
            return false;
        }
    }
    return true;
}

// The defaults are typed into the text by hand, so a change to the address, port, pool or threads
// in ServerOptions has to be repeated here.
std::string serverUsage() {
    return "usage: tavora-server [flags]\n"
           "  --listen HOST:PORT        address to serve (default 127.0.0.1:8765; port 0 = any free)\n"
           "  --data-dir DIR            folder of the embedded database (default .)\n"
           "  --database URL            postgresql://... or sqlite:PATH (default SQLite in the data folder)\n"
           "  --content DIR             static tree with content/ and store/ inside\n"
           "  --tls-cert FILE           server certificate chain (PEM)\n"
           "  --tls-key FILE            its private key (PEM)\n"
           "  --upload-secret-file FILE the e-mail upload secret shared with the game (absent: upload off)\n"
           "  --base-url URL            public address used in links (default https://HOST:PORT/)\n"
           "  --port-file FILE          write the bound port there once listening\n"
           "  --pool N                  database connections (PostgreSQL; default 16)\n"
           "  --threads N               connections served at once (default 64)\n"
           "  --minimum-version V       games older than V are asked to update (version.json)\n"
           "  --plain-http              no TLS (loopback addresses only, for tests)\n"
           "  --test-faults             allow tests to arm failures through POST /test/fault\n"
           "  --test-clock SECONDS      (with --test-faults) the server's clock starts at this time\n"
           "  --help, --version\n";
}

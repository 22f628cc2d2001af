// Faults.h: failures a test arms on purpose (only with --test-faults): an answer dropped before
// the request is carried out (drop) or after (lostreply), delay, 500, 302, a body that is not
// JSON, "sxs":0, a reply without or with a mistyped "data", a stalled or truncated download.
#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/core/ServerTypes.h"

namespace srv {

struct Fault {
    std::string kind;        // drop lostreply delay status500 redirect notjson sxs0 nodata baddata stall truncate nolength
    std::string pathPrefix;  // requests whose path starts with this
    int remaining = 1;
    int ms = 0;  // delay and stall length
};

class Faults {
public:
    static bool knownKind(const std::string& kind);
    void arm(Fault f);
    void clear();
    // The fault for this path, counted down; nullopt when none is armed for it.
    std::optional<Fault> take(const std::string& path);

private:
    std::mutex mutex_;
    std::vector<Fault> armed_;
};

// POST /test/fault with kind, path, count, ms (or kind=clear).
Reply handleFaultRequest(Faults& faults, const Request& req);

}  // namespace srv

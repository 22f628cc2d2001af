// ServerTypes.cpp: small helpers every handler uses.
#include "server/core/ServerTypes.h"

#include <chrono>

namespace srv {

// Builds JSON replies, counts rate-limited calls and reads the system clock.
Reply jsonReply(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

bool withinRate(ServerContext& ctx, const std::string& key, int limit) {
    // The minute number is the window, so counts restart at each whole minute; with limit 20 the
    // 21st call fails.
    return ctx.db.hit(key, ctx.now() / 60000) <= limit;
}

int64_t systemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace srv

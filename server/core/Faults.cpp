// Faults.cpp: the armed test faults.
#include "server/core/Faults.h"

#include "server/core/FormCodec.h"
#include "server/core/SyncRules.h"

namespace srv {

bool Faults::knownKind(const std::string& kind) {
    static const char* kinds[] = {"drop", "lostreply", "delay", "status500", "redirect", "notjson", "sxs0",
                                  "nodata", "baddata", "stall", "truncate", "nolength"};
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

void Faults::arm(Fault f) {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_.push_back(std::move(f));
}

void Faults::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_.clear();
}

std::optional<Fault> Faults::take(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (path.rfind(it->pathPrefix, 0) != 0) continue;
        Fault f = *it;
        if (--it->remaining <= 0) armed_.erase(it);
        return f;
    }
    return std::nullopt;
}

Reply handleFaultRequest(Faults& faults, const Request& req) {
    auto form = parseForm(req.body);
    if (!form) return jsonReply(400, "{\"ok\":false}");
    auto get = [&](const char* k) {
        auto it = form->find(k);
        return it == form->end() ? std::string() : it->second;
    };
    if (get("kind") == "clear") {
        faults.clear();
        return jsonReply(200, "{\"ok\":true}");
    }
    Fault f;
    f.kind = get("kind");
    f.pathPrefix = get("path");
    auto count = parseInt(get("count").empty() ? "1" : get("count"));
    auto ms = parseInt(get("ms").empty() ? "0" : get("ms"));
    if (!Faults::knownKind(f.kind) || f.pathPrefix.empty() || f.pathPrefix[0] != '/' || !count || !ms ||
        *ms > 60000)
        return jsonReply(400, "{\"ok\":false}");
    f.remaining = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(*count, 100000)));
    f.ms = static_cast<int>(*ms);
    faults.arm(f);
    return jsonReply(200, "{\"ok\":true}");
}

}  // namespace srv

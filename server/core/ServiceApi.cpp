// ServiceApi.cpp: time, e-mail collection and the version document.
#include "server/core/ServiceApi.h"

#include <algorithm>
#include <cctype>

#include "server/core/Crypto.h"
#include "server/core/JsonUtil.h"
#include "server/core/SqlDb.h"

namespace srv {

// Answers three small requests with JSON: the time in seconds, the upload of an e-mail record, and
// the version settings. Only the upload writes to the database; it compares the keyed hash of the
// raw body before parsing, so a body with the wrong hash never reaches the JSON parser.
Reply handleTime(ServerContext& ctx, const Request&) {
    Reply r = jsonReply(200, "{\"dateString\":\"" + std::to_string(ctx.now() / 1000) + "\"}");
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

Reply handleAddEmail(ServerContext& ctx, const Request& req) {
    if (ctx.cfg.uploadSecret.empty()) return jsonReply(403, "{\"ok\":false}");
    std::string given = req.header("authentication");
    // tolower needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    std::transform(given.begin(), given.end(), given.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!constantTimeEqual(given, hmacSha256Hex(ctx.cfg.uploadSecret, req.body))) return jsonReply(403, "{\"ok\":false}");
    rapidjson::Document d;
    if (!parseJsonObject(req.body, d, 2)) return jsonReply(400, "{\"ok\":false}");
    EmailRecord e;
    const std::pair<const char*, std::string*> members[] = {
        {"email", &e.email}, {"appName", &e.app}, {"os", &e.os}, {"ipAddress", &e.ip}, {"fbid", &e.fbid}};
    for (const auto& [name, out] : members) {
        auto it = d.FindMember(name);
        // All five members must be present as strings, though they may be empty; 320 bytes pass,
        // 321 give 400.
        if (it == d.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() > 320)
            return jsonReply(400, "{\"ok\":false}");
        out->assign(it->value.GetString(), it->value.GetStringLength());
    }
    // appName and os alone identify nobody, so one of the other three must be filled.
    if (e.email.empty() && e.ip.empty() && e.fbid.empty()) return jsonReply(400, "{\"ok\":false}");
    e.created = ctx.now();
    try {
        ctx.db.addEmail(e);
    } catch (const SqlError&) {
        return jsonReply(500, "{\"ok\":false}");
    }
    return jsonReply(200, "{\"ok\":true}");
}

Reply handleVersion(ServerContext& ctx, const Request&) {
    return jsonReply(200, "{\"version\":" + jsonString(ctx.cfg.version) + ",\"minimum\":" +
                              jsonString(ctx.cfg.minimumVersion) + ",\"store\":" + jsonString(ctx.cfg.storeUrl) + "}");
}

}  // namespace srv

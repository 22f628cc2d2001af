// DeviceAuth.cpp: device codes, polling and revocation.
#include "server/core/DeviceAuth.h"

#include <cctype>

#include "server/core/Accounts.h"
#include "server/core/Crypto.h"
#include "server/core/FormCodec.h"
#include "server/core/JsonUtil.h"
#include "server/core/SqlDb.h"

namespace srv {

namespace {

Reply error(int status, const char* code) { return jsonReply(status, std::string("{\"error\":\"") + code + "\"}"); }

std::string formField(const Request& req, const char* name) {
    auto form = parseForm(req.body);
    if (!form) return "";
    auto it = form->find(name);
    return it == form->end() ? "" : it->second;
}

}  // namespace

std::string normaliseUserCode(const std::string& code) {
    std::string letters;
    for (char c : code) {
        if (c == '-' || c == ' ') continue;
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (letters.size() != 8) return "";
    return letters.substr(0, 4) + "-" + letters.substr(4);
}

Reply handleDeviceCode(ServerContext& ctx, const Request& req) {
    try {
        if (!withinRate(ctx, "devcode:a:" + req.remoteAddr, ctx.cfg.pollPerAddress)) return error(429, "slow_down");
        for (int attempt = 0; attempt < 5; ++attempt) {
            DeviceCode d;
            const std::string deviceCode = randomToken();
            d.deviceHash = sha256Hex(deviceCode);
            d.userCode = randomUserCode();
            d.expires = ctx.now() + ctx.cfg.deviceCodeMs;
            if (!ctx.db.createDeviceCode(d)) continue;  // user code taken: draw another
            const std::string uri = ctx.cfg.baseUrl + "link";
            std::string body = "{\"device_code\":" + jsonString(deviceCode) + ",\"user_code\":" +
                               jsonString(d.userCode) + ",\"verification_uri\":" + jsonString(uri) +
                               ",\"verification_uri_complete\":" + jsonString(uri + "?code=" + d.userCode) +
                               ",\"expires_in\":" + std::to_string(ctx.cfg.deviceCodeMs / 1000) +
                               ",\"interval\":" + std::to_string(ctx.cfg.devicePollSeconds) + "}";
            Reply r = jsonReply(200, body);
            r.headers.emplace_back("Cache-Control", "no-store");
            return r;
        }
        return error(503, "temporarily_unavailable");
    } catch (const SqlError&) {
        return error(500, "server_error");
    }
}

Reply handleDeviceToken(ServerContext& ctx, const Request& req) {
    try {
        if (!withinRate(ctx, "devpoll:a:" + req.remoteAddr, ctx.cfg.pollPerAddress)) return error(429, "slow_down");
        const std::string deviceCode = formField(req, "device_code");
        if (deviceCode.size() != 64) return error(400, "invalid_request");
        const std::string hash = sha256Hex(deviceCode);
        auto d = ctx.db.deviceByHash(hash, ctx.now());
        if (!d) return error(400, "expired_token");
        if (d->consumed) return error(400, d->uid.empty() ? "access_denied" : "invalid_grant");
        if (d->uid.empty()) return error(400, "authorization_pending");
        // Only the poll that marks it used gets the token, even when two arrive together.
        if (!ctx.db.consumeDevice(hash, ctx.now())) return error(400, "invalid_grant");
        const std::string atkn = issueAccessToken(ctx, d->uid);
        Reply r = jsonReply(200, "{\"uid\":" + jsonString(d->uid) + ",\"atkn\":" + jsonString(atkn) + "}");
        r.headers.emplace_back("Cache-Control", "no-store");
        return r;
    } catch (const SqlError&) {
        return error(500, "server_error");
    }
}

Reply handleDeviceRevoke(ServerContext& ctx, const Request& req) {
    try {
        auto form = parseForm(req.body);
        if (!form) return error(400, "invalid_request");
        const std::string uid = (*form)["uid"], atkn = (*form)["atkn"];
        if (atkn.size() != 64) return error(400, "invalid_request");
        const std::string hash = sha256Hex(atkn);
        auto tok = ctx.db.findToken("access", hash, ctx.now());
        if (tok && constantTimeEqual(tok->uid, uid)) {
            ctx.db.deleteSessionsOf(hash);
            ctx.db.deleteToken("access", hash);
        }
        // The same answer whether or not the token was live: revoking is idempotent.
        return jsonReply(200, "{\"ok\":true}");
    } catch (const SqlError&) {
        return error(500, "server_error");
    }
}

bool approveUserCode(ServerContext& ctx, const std::string& userCode, const std::string& uid) {
    const std::string code = normaliseUserCode(userCode);
    if (code.empty()) return false;
    return ctx.db.approveDevice(code, uid, ctx.now());
}

bool denyUserCode(ServerContext& ctx, const std::string& userCode) {
    const std::string code = normaliseUserCode(userCode);
    if (code.empty()) return false;
    return ctx.db.denyDevice(code, ctx.now());
}

}  // namespace srv

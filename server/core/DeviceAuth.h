// DeviceAuth.h: the device-authorization API the game uses to sign in on a desktop: ask for a
// code, let the player approve it in the browser (/link?code=...), poll for {uid, atkn}.
#pragma once
#include "server/core/ServerTypes.h"

namespace srv {

// POST /device/code -> {"device_code","user_code","verification_uri","verification_uri_complete",
// "expires_in","interval"}
Reply handleDeviceCode(ServerContext& ctx, const Request& req);
// POST /device/token (device_code) -> 200 {"uid","atkn"} once the code was approved; 400
// {"error":"authorization_pending"|"access_denied"|"expired_token"|"invalid_grant"}, 429
// {"error":"slow_down"}. A code hands out its token once: a replay is invalid_grant.
Reply handleDeviceToken(ServerContext& ctx, const Request& req);
// POST /device/revoke (uid, atkn): the token and every session opened with it end (logout).
Reply handleDeviceRevoke(ServerContext& ctx, const Request& req);
// Approval from the link page; false when the code is unknown, expired or already used.
bool approveUserCode(ServerContext& ctx, const std::string& userCode, const std::string& uid);
// Refusal from the link page: the game's next poll gets access_denied. False as for approval.
bool denyUserCode(ServerContext& ctx, const std::string& userCode);
// "bcdf-ghjk", "BCDFGHJK" -> "BCDF-GHJK"; "" when it cannot be a code.
std::string normaliseUserCode(const std::string& code);

}  // namespace srv

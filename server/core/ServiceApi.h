// ServiceApi.h: the small services: GET /time, POST /api/addEmail, GET /version.json.
#pragma once
#include "server/core/ServerTypes.h"

namespace srv {

// {"dateString":"<UTC seconds>"}
Reply handleTime(ServerContext& ctx, const Request& req);
// The game's e-mail upload: the "authentication" header must be SHA-256 of the shared
// secret followed by the body; the body a JSON object of strings. 403 when the secret is
// not configured or the header does not match, 400 for a body of the wrong shape.
Reply handleAddEmail(ServerContext& ctx, const Request& req);
// The update check: {"version":..., "minimum":..., "store":...}.
Reply handleVersion(ServerContext& ctx, const Request& req);

}  // namespace srv

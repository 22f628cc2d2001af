// SyncApi.h: POST /engine/run.php, the save-sync actions (initmobile, syncgame, setquizstatus,
// addcoins, usecoins).
#pragma once
#include "server/core/ServerTypes.h"

namespace srv {

// Every reply is 200 with a JSON object: {"sxs":1,...} on success, {"sxs":0} otherwise.
Reply handleRunPhp(ServerContext& ctx, const Request& req);

}  // namespace srv

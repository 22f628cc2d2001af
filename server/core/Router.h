// Router.h: which handler answers which address (the layout the game and the content share).
#pragma once
#include "server/core/ServerTypes.h"

namespace srv {

class Faults;

// Dispatches one request. faults is null unless the server runs with --test-faults (then
// POST /test/fault arms them; without it that address does not exist).
Reply route(ServerContext& ctx, Faults* faults, const Request& req);

}  // namespace srv

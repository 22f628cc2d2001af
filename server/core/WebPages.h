// WebPages.h: the read-only pages: terms, ad consent, the maker's other apps.
#pragma once
#include "server/core/ServerTypes.h"

namespace srv {

Reply handleLicensePage(ServerContext& ctx, const Request& req);
Reply handleAdConsentPage(ServerContext& ctx, const Request& req);
// Links use the game's custom scheme: "<scheme>:back" closes the page, "<scheme>:<address>"
// opens a store page.
Reply handleMoreAppsPage(ServerContext& ctx, const Request& req);
// The pages the desktop opens for the follow and like achievements.
Reply handleFollowPage(ServerContext& ctx, const Request& req);
Reply handleLikePage(ServerContext& ctx, const Request& req);

}  // namespace srv

// WebForms.h: the pages with forms: account (sign up, sign in, export, delete, sign out),
// device linking, support messages and ratings. Every form carries a CSRF token that must
// match its cookie; the web session is a cookie whose token is stored only as a hash.
#pragma once
#include "server/core/ServerTypes.h"

namespace srv {

Reply handleAccountPage(ServerContext& ctx, const Request& req);        // GET /account
Reply handleAccountSignUp(ServerContext& ctx, const Request& req);      // POST /account/signup
Reply handleAccountSignIn(ServerContext& ctx, const Request& req);      // POST /account/signin
Reply handleAccountSignOut(ServerContext& ctx, const Request& req);     // POST /account/signout
Reply handleAccountExport(ServerContext& ctx, const Request& req);      // GET /account/export
Reply handleAccountDelete(ServerContext& ctx, const Request& req);      // POST /account/delete
Reply handleLinkPage(ServerContext& ctx, const Request& req);           // GET /link?code=
Reply handleLinkApprove(ServerContext& ctx, const Request& req);        // POST /link
Reply handleSupportPage(ServerContext& ctx, const Request& req);        // GET /support
Reply handleSupportSubmit(ServerContext& ctx, const Request& req);      // POST /support
Reply handleRatePage(ServerContext& ctx, const Request& req);           // GET /rate
Reply handleRateSubmit(ServerContext& ctx, const Request& req);         // POST /rate

}  // namespace srv

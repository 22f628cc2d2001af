// Router.cpp: the address table.
#include "server/core/Router.h"

#include "server/core/DeviceAuth.h"
#include "server/core/Faults.h"
#include "server/core/ServiceApi.h"
#include "server/core/StaticFiles.h"
#include "server/core/SyncApi.h"
#include "server/core/WebForms.h"
#include "server/core/WebPages.h"

namespace srv {

namespace {

// Matches the decoded path of a request against fixed addresses, from top to bottom, and calls the
// handler of the first match. Each address also fixes its methods: a known path with the wrong
// method answers 405, an unknown path 404. What a handler returns goes back unchanged. The table
// keeps no state of its own, so what a handler needs arrives through its arguments.
Reply notFound() {
    Reply r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "not found\n";
    return r;
}

Reply wrongMethod() {
    Reply r;
    r.status = 405;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "method not allowed\n";
    return r;
}

// rfind with start 0 can only match at index 0, so the rest of the string is not searched.
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace

// Comparisons are exact and case-sensitive, so a trailing slash makes a different address unless
// both spellings are listed, as for /data-request.
Reply route(ServerContext& ctx, Faults* faults, const Request& req) {
    const std::string& p = req.path;
    // HEAD goes to the same handlers as GET; they can tell the two apart by req.method.
    const bool get = req.method == "GET" || req.method == "HEAD";
    const bool post = req.method == "POST";
    if (p == "/engine/run.php") return post ? handleRunPhp(ctx, req) : wrongMethod();
    if (p == "/time") return get ? handleTime(ctx, req) : wrongMethod();
    if (p == "/api/addEmail") return post ? handleAddEmail(ctx, req) : wrongMethod();
    if (p == "/version.json") return get ? handleVersion(ctx, req) : wrongMethod();
    // The prefixes end in a slash, so /contents or a bare /store falls through to 404.
    if (startsWith(p, "/content/") || startsWith(p, "/store/")) {
        if (!get) return wrongMethod();
        const bool content = startsWith(p, "/content/");
        const std::string root = ctx.cfg.contentDir + (content ? "/content" : "/store");
        // 9 and 7 are the lengths of the two prefixes: /content/a/b.png is served as a/b.png under
        // contentDir/content.
        return serveStatic(root, p.substr(content ? 9 : 7), req);
    }
    if (p == "/device/code") return post ? handleDeviceCode(ctx, req) : wrongMethod();
    if (p == "/device/token") return post ? handleDeviceToken(ctx, req) : wrongMethod();
    if (p == "/device/revoke") return post ? handleDeviceRevoke(ctx, req) : wrongMethod();
    // The game opens the data-request address itself for "My Data": the account page.
    if (p == "/data-request/" || p == "/data-request") return get ? handleAccountPage(ctx, req) : wrongMethod();
    if (p == "/data-request/license") return get ? handleLicensePage(ctx, req) : wrongMethod();
    if (p == "/data-request/adconsent" || p == "/data-request/ad_consent")
        return get ? handleAdConsentPage(ctx, req) : wrongMethod();
    if (p == "/more-apps") return get ? handleMoreAppsPage(ctx, req) : wrongMethod();
    if (p == "/follow") return get ? handleFollowPage(ctx, req) : wrongMethod();
    if (p == "/like") return get ? handleLikePage(ctx, req) : wrongMethod();
    if (p == "/account") return get ? handleAccountPage(ctx, req) : wrongMethod();
    if (p == "/account/signup") return post ? handleAccountSignUp(ctx, req) : wrongMethod();
    if (p == "/account/signin") return post ? handleAccountSignIn(ctx, req) : wrongMethod();
    if (p == "/account/signout") return post ? handleAccountSignOut(ctx, req) : wrongMethod();
    if (p == "/account/export") return get ? handleAccountExport(ctx, req) : wrongMethod();
    if (p == "/account/delete") return post ? handleAccountDelete(ctx, req) : wrongMethod();
    if (p == "/link") return get ? handleLinkPage(ctx, req) : post ? handleLinkApprove(ctx, req) : wrongMethod();
    if (p == "/support") return get ? handleSupportPage(ctx, req) : post ? handleSupportSubmit(ctx, req) : wrongMethod();
    if (p == "/rate") return get ? handleRatePage(ctx, req) : post ? handleRateSubmit(ctx, req) : wrongMethod();
    // With faults null the condition fails whatever the method, so the address ends in 404 and not
    // in 405.
    if (p == "/test/fault" && faults) return post ? handleFaultRequest(*faults, req) : wrongMethod();
    return notFound();
}

}  // namespace srv

// WebForms.cpp: form pages and their submissions.
#include "server/core/WebForms.h"

#include <functional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "server/core/Accounts.h"
#include "server/core/Crypto.h"
#include "server/core/DeviceAuth.h"
#include "server/core/FormCodec.h"
#include "server/core/Html.h"
#include "server/core/JsonUtil.h"
#include "server/core/SqlDb.h"

namespace srv {

namespace {

constexpr const char* kSessionCookie = "tv_session";
constexpr const char* kCsrfCookie = "tv_csrf";

// What one web request knows: its form, the signed-in account, the CSRF token to embed.
struct WebCtx {
    std::map<std::string, std::string> form;
    std::map<std::string, std::string> cookies;
    std::string uid;       // empty when not signed in
    std::string csrf;      // the cookie's value, or a fresh one
    bool newCsrf = false;  // set the cookie on this reply
    bool secure = true;    // cookies carry Secure
    std::string get(const char* k) const {
        auto it = form.find(k);
        return it == form.end() ? "" : it->second;
    }
};

WebCtx webCtx(ServerContext& ctx, const Request& req) {
    WebCtx w;
    w.secure = ctx.cfg.secureCookies;
    w.cookies = parseCookies(req.header("cookie"));
    if (req.method == "POST") {
        auto f = parseForm(req.body);
        if (f) w.form = std::move(*f);
    }
    auto s = w.cookies.find(kSessionCookie);
    if (s != w.cookies.end() && s->second.size() == 64) {
        if (auto tok = ctx.db.findToken("web", sha256Hex(s->second), ctx.now())) w.uid = tok->uid;
    }
    auto c = w.cookies.find(kCsrfCookie);
    if (c != w.cookies.end() && c->second.size() == 64) {
        w.csrf = c->second;
    } else {
        w.csrf = randomToken();
        w.newCsrf = true;
    }
    return w;
}

// A POST must carry the CSRF token of its cookie (a page elsewhere cannot read that cookie).
bool csrfOk(const WebCtx& w) {
    return !w.newCsrf && constantTimeEqual(w.get("csrf"), w.csrf);
}

std::string csrfField(const WebCtx& w) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + htmlEscape(w.csrf) + "\">";
}

Reply finish(const WebCtx& w, Reply r) {
    if (w.newCsrf) r.headers.emplace_back("Set-Cookie", cookieLine(kCsrfCookie, w.csrf, 86400, w.secure));
    return r;
}

Reply forbidden(const WebCtx& w) {
    return finish(w, htmlPage(403, "Form expired",
                              "<p class=\"msg err\">This form has expired. Please go back, reload the page and "
                              "try again.</p>"));
}

std::string signInForms(const WebCtx& w, const std::string& code, const std::string& note) {
    const std::string hiddenCode =
        code.empty() ? "" : "<input type=\"hidden\" name=\"code\" value=\"" + htmlEscape(code) + "\">";
    std::string out;
    if (!note.empty()) out += "<p class=\"msg err\">" + htmlEscape(note) + "</p>";
    out += "<form method=\"post\" action=\"/account/signin\" id=\"signin\"><h2>Sign in</h2>" + csrfField(w) + hiddenCode +
           "<label for=\"si-email\">E-mail</label><input type=\"email\" id=\"si-email\" name=\"email\" required>"
           "<label for=\"si-password\">Password</label>"
           "<input type=\"password\" id=\"si-password\" name=\"password\" required>"
           "<button type=\"submit\">Sign in</button></form>"
           "<form method=\"post\" action=\"/account/signup\" id=\"signup\"><h2>New here? Create an account</h2>" +
           csrfField(w) + hiddenCode +
           "<label for=\"su-email\">E-mail</label><input type=\"email\" id=\"su-email\" name=\"email\" required>"
           "<label for=\"su-password\">Password (at least 8 characters)</label>"
           "<input type=\"password\" id=\"su-password\" name=\"password\" minlength=\"8\" required>"
           "<button type=\"submit\">Create account</button></form>";
    return out;
}

std::string linkForm(const WebCtx& w, const std::string& code) {
    return "<p>The game shows this code:</p><p><code class=\"big\">" + htmlEscape(code) +
           "</code></p><form method=\"post\" action=\"/link\" id=\"link\">" + csrfField(w) +
           "<input type=\"hidden\" name=\"code\" value=\"" + htmlEscape(code) +
           "\"><p>Link this device to your account? It will save your progress to it.</p>"
           "<button type=\"submit\" name=\"decision\" value=\"link\">Link device</button> "
           "<button type=\"submit\" name=\"decision\" value=\"deny\" class=\"secondary\">Don't link</button>"
           "</form>";
}

Reply signedInPage(ServerContext& ctx, WebCtx& w, const std::string& note) {
    auto a = ctx.db.accountByUid(w.uid);
    if (!a) return finish(w, htmlPage(200, "Your account", signInForms(w, "", "")));
    auto state = ctx.db.loadState(w.uid);
    std::string body;
    if (!note.empty()) body += "<p class=\"msg\">" + htmlEscape(note) + "</p>";
    body += "<p>Signed in as <b id=\"email\">" + htmlEscape(a->email) + "</b> (game id <code>" + htmlEscape(a->uid) +
            "</code>).</p>";
    if (state) {
        body += "<h2>Saved game</h2><ul><li>Coins: <span id=\"coins\">" + std::to_string(state->coins) +
                "</span></li><li>Categories saved: " + htmlEscape(state->cats == "{}" ? "none" : "yes") + "</li></ul>";
    }
    body += "<h2>Your data</h2><p><a id=\"export\" href=\"/account/export\" download>Download everything we hold "
            "about you</a> (JSON).</p>"
            "<form method=\"post\" action=\"/account/signout\" id=\"signout\">" + csrfField(w) +
            "<button type=\"submit\">Sign out</button></form>"
            "<form method=\"post\" action=\"/account/delete\" id=\"delete\"><h2>Delete account</h2>" + csrfField(w) +
            "<label><input type=\"checkbox\" name=\"confirm\" value=\"yes\" required> I understand that my account, "
            "my saved game and my messages are deleted for good.</label>"
            "<button type=\"submit\" class=\"danger\">Delete my account</button></form>";
    return finish(w, htmlPage(200, "Your account", body));
}

// After signing in or up: back to the link page when a code came along, else the account page.
Reply afterSignIn(ServerContext& ctx, WebCtx& w, const std::string& uid, const std::string& code) {
    const std::string token = randomToken();
    ctx.db.putToken("web", sha256Hex(token), uid, ctx.now() + ctx.cfg.webSessionMs);
    w.uid = uid;
    Reply r;
    const std::string c = normaliseUserCode(code);
    if (!c.empty()) r = finish(w, htmlPage(200, "Link a device", linkForm(w, c)));
    else r = signedInPage(ctx, w, "You are signed in.");
    r.headers.emplace_back("Set-Cookie", cookieLine(kSessionCookie, token, ctx.cfg.webSessionMs / 1000, w.secure));
    return r;
}

Reply guarded(const WebCtx& w, const std::function<Reply()>& fn) {
    try {
        return fn();
    } catch (const SqlError&) {
        return finish(w, htmlPage(500, "Something went wrong", "<p class=\"msg err\">Please try again later.</p>"));
    }
}

}  // namespace

Reply handleAccountPage(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    return guarded(w, [&] {
        if (!w.uid.empty()) return signedInPage(ctx, w, "");
        return finish(w, htmlPage(200, "Your account", signInForms(w, "", "")));
    });
}

Reply handleAccountSignUp(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        auto r = signUp(ctx, w.get("email"), w.get("password"), req.remoteAddr);
        const std::string code = w.get("code");
        switch (r.status) {
            case SignIn::Ok: return afterSignIn(ctx, w, r.uid, code);
            case SignIn::Taken:
                return finish(w, htmlPage(409, "Your account", signInForms(w, code, "That address already has an account: sign in instead.")));
            case SignIn::Limited:
                return finish(w, htmlPage(429, "Your account", signInForms(w, code, "Too many attempts; wait a minute.")));
            default:
                return finish(w, htmlPage(400, "Your account", signInForms(w, code, "Give a valid e-mail address and a password of at least 8 characters.")));
        }
    });
}

Reply handleAccountSignIn(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        auto r = signIn(ctx, w.get("email"), w.get("password"), req.remoteAddr);
        const std::string code = w.get("code");
        if (r.status == SignIn::Ok) return afterSignIn(ctx, w, r.uid, code);
        if (r.status == SignIn::Limited)
            return finish(w, htmlPage(429, "Your account", signInForms(w, code, "Too many attempts; wait a minute.")));
        return finish(w, htmlPage(401, "Your account", signInForms(w, code, "Wrong e-mail address or password.")));
    });
}

Reply handleAccountSignOut(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        auto s = w.cookies.find(kSessionCookie);
        if (s != w.cookies.end()) ctx.db.deleteToken("web", sha256Hex(s->second));
        w.uid.clear();
        Reply r = finish(w, htmlPage(200, "Signed out", "<p class=\"msg\">You are signed out.</p>" + signInForms(w, "", "")));
        r.headers.emplace_back("Set-Cookie", cookieLine(kSessionCookie, "", 0, w.secure));
        return r;
    });
}

Reply handleAccountExport(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    return guarded(w, [&] {
        if (w.uid.empty()) return finish(w, htmlPage(401, "Your account", signInForms(w, "", "Sign in first.")));
        auto a = ctx.db.accountByUid(w.uid);
        auto st = ctx.db.loadState(w.uid);
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> j(buf);
        j.StartObject();
        j.Key("account");
        j.StartObject();
        j.Key("uid");
        j.String(w.uid.c_str());
        j.Key("email");
        j.String(a ? a->email.c_str() : "");
        j.Key("created");
        j.Int64(a ? a->created : 0);
        j.EndObject();
        j.Key("game");
        j.StartObject();
        j.Key("lts");
        j.Int64(st ? st->lts : 0);
        j.Key("coins");
        j.Int64(st ? st->coins : 0);
        j.Key("cats");
        std::string cats = st ? st->cats : "{}", dqz = st ? st->dqz : "{}";
        j.RawValue(cats.c_str(), cats.size(), rapidjson::kObjectType);
        j.Key("dqz");
        j.RawValue(dqz.c_str(), dqz.size(), rapidjson::kObjectType);
        j.EndObject();
        j.Key("support");
        j.StartArray();
        for (const auto& m : ctx.db.supportMessagesOf(w.uid)) {
            j.StartObject();
            j.Key("cohort"); j.String(m.cohort.c_str());
            j.Key("gameId"); j.String(m.gameId.c_str());
            j.Key("email"); j.String(m.email.c_str());
            j.Key("message"); j.String(m.message.c_str());
            j.Key("created"); j.Int64(m.created);
            j.EndObject();
        }
        j.EndArray();
        j.Key("collectedEmails");
        j.StartArray();
        for (const auto& e : ctx.db.emailsOf(w.uid)) {
            j.StartObject();
            j.Key("email"); j.String(e.email.c_str());
            j.Key("app"); j.String(e.app.c_str());
            j.Key("os"); j.String(e.os.c_str());
            j.Key("ipAddress"); j.String(e.ip.c_str());
            j.Key("created"); j.Int64(e.created);
            j.EndObject();
        }
        j.EndArray();
        j.Key("ratings");
        j.StartArray();
        for (const auto& r : ctx.db.ratingsOf(w.uid)) {
            j.StartObject();
            j.Key("score"); j.Int(r.score);
            j.Key("comment"); j.String(r.comment.c_str());
            j.Key("created"); j.Int64(r.created);
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
        Reply r = jsonReply(200, std::string(buf.GetString(), buf.GetSize()));
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"tavora-account.json\"");
        r.headers.emplace_back("Cache-Control", "no-store");
        return finish(w, r);
    });
}

Reply handleAccountDelete(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        if (w.uid.empty()) return finish(w, htmlPage(401, "Your account", signInForms(w, "", "Sign in first.")));
        if (w.get("confirm") != "yes") return signedInPage(ctx, w, "Tick the box to confirm the deletion.");
        ctx.db.deleteAccount(w.uid);
        w.uid.clear();
        Reply r = finish(w, htmlPage(200, "Account deleted",
                                     "<p class=\"msg\" id=\"deleted\">Your account and everything we held about it "
                                     "are deleted.</p>"));
        r.headers.emplace_back("Set-Cookie", cookieLine(kSessionCookie, "", 0, w.secure));
        return r;
    });
}

Reply handleLinkPage(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    return guarded(w, [&] {
        auto it = req.query.find("code");
        const std::string code = normaliseUserCode(it == req.query.end() ? "" : it->second);
        if (code.empty() || !ctx.db.deviceByUserCode(code, ctx.now()))
            return finish(w, htmlPage(404, "Link a device",
                                      "<p class=\"msg err\">This code is unknown or has expired. Ask the game for a new "
                                      "one.</p>"));
        if (w.uid.empty())
            return finish(w, htmlPage(200, "Link a device",
                                      "<p>Sign in or create an account to link the game on this device (code <code>" +
                                          htmlEscape(code) + "</code>).</p>" + signInForms(w, code, "")));
        return finish(w, htmlPage(200, "Link a device", linkForm(w, code)));
    });
}

Reply handleLinkApprove(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        const std::string code = w.get("code");
        if (w.uid.empty())
            return finish(w, htmlPage(401, "Link a device", signInForms(w, normaliseUserCode(code), "Sign in first.")));
        if (w.get("decision") == "deny") {
            if (!denyUserCode(ctx, code))
                return finish(w, htmlPage(410, "Link a device",
                                          "<p class=\"msg err\">This code is unknown, expired or already used.</p>"));
            return finish(w, htmlPage(200, "Device not linked",
                                      "<p class=\"msg\" id=\"refused\">The game was not linked to your account. You "
                                      "can close this page.</p>"));
        }
        if (!approveUserCode(ctx, code, w.uid))
            return finish(w, htmlPage(410, "Link a device",
                                      "<p class=\"msg err\">This code is unknown, expired or already used.</p>"));
        return finish(w, htmlPage(200, "Device linked",
                                  "<p class=\"msg\" id=\"linked\">The game is now linked to your account. You can "
                                  "close this page and go back to the game.</p>"));
    });
}

Reply handleSupportPage(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    auto q = [&](const char* k) {
        auto it = req.query.find(k);
        return it == req.query.end() ? std::string() : it->second.substr(0, 64);
    };
    return finish(w, htmlPage(200, "Feedback",
                              "<p>If you are experiencing a problem or have a suggestion, we'd love to hear from "
                              "you!</p><form method=\"post\" action=\"/support\" id=\"support\">" + csrfField(w) +
                                  "<label for=\"cohort\">Cohort</label><input type=\"text\" id=\"cohort\" "
                                  "name=\"cohort\" value=\"" + htmlEscape(q("cohort")) + "\" readonly>"
                                  "<label for=\"gameid\">Game id</label><input type=\"text\" id=\"gameid\" "
                                  "name=\"gameid\" value=\"" + htmlEscape(q("gameid")) + "\" readonly>"
                                  "<label for=\"email\">Your e-mail (for our answer)</label>"
                                  "<input type=\"email\" id=\"email\" name=\"email\">"
                                  "<label for=\"message\">Message</label><textarea id=\"message\" name=\"message\" "
                                  "rows=\"6\" maxlength=\"4000\" required></textarea>"
                                  "<button type=\"submit\">Send</button></form>"));
}

Reply handleSupportSubmit(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        if (!withinRate(ctx, "support:a:" + req.remoteAddr, 10))
            return finish(w, htmlPage(429, "Feedback", "<p class=\"msg err\">Too many messages; wait a minute.</p>"));
        SupportMessage m;
        m.uid = w.uid;
        m.cohort = w.get("cohort").substr(0, 64);
        m.gameId = w.get("gameid").substr(0, 64);
        m.email = normaliseEmail(w.get("email"));
        m.message = w.get("message");
        if (m.message.empty() || m.message.size() > 4000)
            return finish(w, htmlPage(400, "Feedback", "<p class=\"msg err\">Write a message of at most 4000 characters.</p>"));
        m.created = ctx.now();
        ctx.db.addSupportMessage(m);
        return finish(w, htmlPage(200, "Feedback", "<p class=\"msg\" id=\"sent\">Thank you! Your message was sent.</p>"));
    });
}

Reply handleRatePage(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    std::string stars;
    for (int i = 5; i >= 1; --i)
        stars += "<label><input type=\"radio\" name=\"score\" value=\"" + std::to_string(i) + "\"" +
                 (i == 5 ? " required" : "") + "> " + std::to_string(i) +
                 (i == 1 ? " star" : " stars") + "</label>";
    return finish(w, htmlPage(200, "Love the Game?",
                              "<p>Tell us what you think!</p><form method=\"post\" action=\"/rate\" id=\"rate\">" +
                                  csrfField(w) + stars +
                                  "<label for=\"comment\">Comment (optional)</label><textarea id=\"comment\" "
                                  "name=\"comment\" rows=\"4\" maxlength=\"2000\"></textarea>"
                                  "<button type=\"submit\">Rate</button></form>"));
}

Reply handleRateSubmit(ServerContext& ctx, const Request& req) {
    WebCtx w = webCtx(ctx, req);
    if (!csrfOk(w)) return forbidden(w);
    return guarded(w, [&] {
        if (!withinRate(ctx, "rate:a:" + req.remoteAddr, 10))
            return finish(w, htmlPage(429, "Love the Game?", "<p class=\"msg err\">Too many ratings; wait a minute.</p>"));
        const std::string s = w.get("score");
        if (s.size() != 1 || s[0] < '1' || s[0] > '5')
            return finish(w, htmlPage(400, "Love the Game?", "<p class=\"msg err\">Choose 1 to 5 stars.</p>"));
        Rating r;
        r.uid = w.uid;
        r.score = s[0] - '0';
        r.comment = w.get("comment").substr(0, 2000);
        r.created = ctx.now();
        ctx.db.addRating(r);
        return finish(w, htmlPage(200, "Love the Game?", "<p class=\"msg\" id=\"rated\">Thank you for rating Tavora!</p>"));
    });
}

}  // namespace srv

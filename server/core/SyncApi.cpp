// SyncApi.cpp: the save-sync actions over the storage interface.
#include "server/core/SyncApi.h"

#include <cctype>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "server/core/Crypto.h"
#include "server/core/FormCodec.h"
#include "server/core/SqlDb.h"
#include "server/core/SyncRules.h"

namespace srv {

namespace {

using Form = std::map<std::string, std::string>;

Reply failed() { return jsonReply(200, "{\"sxs\":0}"); }
Reply succeeded() { return jsonReply(200, "{\"sxs\":1}"); }

const std::string* field(const Form& f, const char* name) {
    auto it = f.find(name);
    return it == f.end() ? nullptr : &it->second;
}

// uid, stkn and tstmp of a signed-in action; nullopt (answered sxs 0) when any is wrong.
struct Signed {
    Session session;
    int64_t tstmp = 0;
};

std::optional<Signed> authenticate(ServerContext& ctx, const Form& f) {
    const std::string* uid = field(f, "uid");
    const std::string* stkn = field(f, "stkn");
    const std::string* ts = field(f, "tstmp");
    if (!uid || !stkn || !ts || stkn->size() != 64) return std::nullopt;
    auto tstmp = parseInt(*ts);
    if (!tstmp || *tstmp <= 0) return std::nullopt;
    auto s = ctx.db.findSession(sha256Hex(*stkn), ctx.now());
    if (!s || !constantTimeEqual(s->uid, *uid)) return std::nullopt;
    return Signed{*s, *tstmp};
}

// A write id from the game: 1 to 40 letters, digits, '-' or '_'.
bool validWriteId(const std::string& w) {
    if (w.empty() || w.size() > 40) return false;
    for (unsigned char c : w)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

constexpr size_t kMaxAskedWrites = 64;

// The key of a write that carries "wid"; nullopt (answered sxs 0) when it is malformed.
std::optional<WriteKey> writeKey(ServerContext& ctx, const Form& f) {
    WriteKey k;
    k.at = ctx.now();
    if (const std::string* wid = field(f, "wid")) {
        if (!validWriteId(*wid)) return std::nullopt;
        k.wid = *wid;
    }
    return k;
}

// Applies change to the stored state until it commits without a concurrent writer in between.
// A write id seen before answers Duplicate at once: the write was applied the first time.
template <typename Change>
Commit update(ServerContext& ctx, const Signed& who, const WriteKey* key, Change change, int64_t* lts = nullptr) {
    if (key && !key->wid.empty() && !ctx.db.writesSeen(who.session.uid, {key->wid}).empty()) return Commit::Duplicate;
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto state = ctx.db.loadState(who.session.uid);
        if (!state) return Commit::Missing;
        GameState next = *state;
        if (!change(next)) return Commit::Conflict;
        // A session that missed another's write may still report coins and quizzes, but that
        // must not make its stale copy current: its next upload is refused, like the other's.
        const bool current = sessionMayWrite(*state, who.session);
        next.ltsSession = current ? who.session.id : 0;
        Commit c = ctx.db.commitState(who.session.uid, next, state->version, current ? who.session.id : 0, key);
        if (c == Commit::Ok && lts) *lts = next.lts;
        if (c != Commit::Conflict) return c;
    }
    return Commit::Conflict;
}

Reply initMobile(ServerContext& ctx, const Request& req, const Form& f) {
    const std::string* uid = field(f, "uid");
    const std::string* atkn = field(f, "atkn");
    if (!uid || !atkn || uid->empty() || uid->size() > 64 || atkn->size() != 64) return failed();
    if (!withinRate(ctx, "init:a:" + req.remoteAddr, ctx.cfg.initPerAddress) ||
        !withinRate(ctx, "init:u:" + *uid, ctx.cfg.initPerAccount))
        return failed();
    // The game may ask which of its writes arrived whose answers it never heard.
    std::vector<std::string> asked;
    const std::string* wids = field(f, "wids");
    if (wids && !wids->empty()) {
        size_t start = 0;
        for (;;) {
            const size_t comma = wids->find(',', start);
            asked.push_back(wids->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!validWriteId(asked.back()) || asked.size() > kMaxAskedWrites) return failed();
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    const std::string accessHash = sha256Hex(*atkn);
    auto tok = ctx.db.findToken("access", accessHash, ctx.now());
    if (!tok || !constantTimeEqual(tok->uid, *uid)) return failed();
    auto state = ctx.db.loadState(*uid);
    if (!state) return failed();
    const std::string stkn = randomToken();
    ctx.db.createSession(sha256Hex(stkn), *uid, accessHash, state->lts, ctx.now() + ctx.cfg.sessionMs);

    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("sxs");
    w.Int(1);
    w.Key("data");
    w.StartObject();
    w.Key("stkn");
    w.String(stkn.c_str());
    w.Key("lts");
    w.Int64(state->lts);
    w.Key("coins");
    w.Int64(state->coins);
    // Both were validated and written by this server.
    w.Key("cats");
    w.RawValue(state->cats.c_str(), state->cats.size(), rapidjson::kObjectType);
    w.Key("dqz");
    w.RawValue(state->dqz.c_str(), state->dqz.size(), rapidjson::kObjectType);
    if (wids) {
        w.Key("wids");
        w.StartObject();
        for (const auto& [id, at] : ctx.db.writesSeen(*uid, asked)) {
            w.Key(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
            w.Int64(at);
        }
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return jsonReply(200, std::string(buf.GetString(), buf.GetSize()));
}

Reply syncGame(ServerContext& ctx, const Form& f) {
    auto who = authenticate(ctx, f);
    const std::string* propsText = field(f, "props");
    if (!who || !propsText) return failed();
    auto props = parseProps(*propsText);
    auto key = writeKey(ctx, f);
    if (!props || !key) return failed();
    int64_t lts = 0;
    Commit c = update(ctx, *who, key->wid.empty() ? nullptr : &*key, [&](GameState& s) {
        if (!sessionMayWrite(s, who->session)) return false;
        s.coins = props->coins;
        s.cats = mergeCats(s.cats, props->cats, props->forced);
        s.dqz = mergeDqz(s.dqz, props->dqz);
        // Every write moves the account's time on, also from a device whose clock is behind:
        // a session opened before it then sees that it missed a write.
        s.lts = std::max(s.lts + 1, who->tstmp);
        return true;
    }, &lts);
    // The account's time after the upload: the game's base for its next sign-in.
    if (c == Commit::Ok) return jsonReply(200, "{\"sxs\":1,\"lts\":" + std::to_string(lts) + "}");
    return c == Commit::Duplicate ? succeeded() : failed();
}

Reply setQuizStatus(ServerContext& ctx, const Form& f) {
    auto who = authenticate(ctx, f);
    const std::string* qname = field(f, "qname");
    const std::string* status = field(f, "status");
    if (!who || !qname || !status || (*status != "0" && *status != "1")) return failed();
    auto day = quizDateId(*qname);
    if (!day) return failed();
    const std::string one = "{\"" + *day + "\":" + *status + "}";
    Commit c = update(ctx, *who, nullptr, [&](GameState& s) {
        s.dqz = mergeDqz(s.dqz, one);
        s.lts = std::max(s.lts + 1, who->tstmp);
        return true;
    });
    return c == Commit::Ok ? succeeded() : failed();
}

Reply coins(ServerContext& ctx, const Form& f, bool add) {
    auto who = authenticate(ctx, f);
    const std::string* countText = field(f, "count");
    if (!who || !countText) return failed();
    auto count = parseInt(*countText);
    auto key = writeKey(ctx, f);
    if (!count || *count > 1000000000 || !key) return failed();
    if (key->wid.empty()) {
        // An install without write ids: the report is known by its action, time and count.
        key->action = add ? "addcoins" : "usecoins";
        key->tstmp = who->tstmp;
        key->count = *count;
    }
    Commit c = update(ctx, *who, &*key, [&](GameState& s) {
        s.coins = add ? s.coins + *count : std::max<int64_t>(0, s.coins - *count);
        s.lts = std::max(s.lts + 1, who->tstmp);
        return true;
    });
    // A repeated report was applied the first time: the client may treat it as done.
    return c == Commit::Ok || c == Commit::Duplicate ? succeeded() : failed();
}

}  // namespace

Reply handleRunPhp(ServerContext& ctx, const Request& req) {
    if (req.method != "POST") return jsonReply(405, "{\"sxs\":0}");
    auto form = parseForm(req.body);
    if (!form) return failed();
    const std::string* action = field(*form, "action");
    if (!action) return failed();
    try {
        if (*action == "initmobile") return initMobile(ctx, req, *form);
        if (*action == "syncgame") return syncGame(ctx, *form);
        if (*action == "setquizstatus") return setQuizStatus(ctx, *form);
        if (*action == "addcoins") return coins(ctx, *form, true);
        if (*action == "usecoins") return coins(ctx, *form, false);
    } catch (const SqlError&) {
        return jsonReply(500, "{\"sxs\":0}");
    }
    return failed();
}

}  // namespace srv

// SyncRules.cpp: the cloud save's plain rules.
#include "sync/SyncRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace sync_rules {

// Turns save progress into request text and JSON, reads server replies back into typed records,
// and decides which side of a sync wins. Sign-in replies pass through readInitReply, which uses
// readRecord per category and gives up on the first bad member. decideOnInit then compares such a
// reply's time with the local ones, and merge covers the case where both sides moved, going
// category by category through mergeRecord. Nothing is kept between calls, so the functions depend
// on their arguments alone.
std::string percentEncode(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // The loop variable is unsigned because isalnum must not get a negative value and c >> 4 must
    // stay within 0 to 15. A space (0x20) takes hex[2] and hex[0] and comes out as "%20", not '+'.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Once a field is written, out holds at least its '=', so this test is false for the first
        // field alone. Names go out unencoded and must already suit a form: a="1 2", b="" gives
        // "a=1%202&b=".
        if (!out.empty()) out += '&';
        out += name;
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

std::pair<std::string, long long> coinReport(int delta) {
    // Widened before the sign change, because -INT_MIN does not fit an int; here it gives
    // 2147483648. A delta of 0 is reported as "usecoins" with count 0.
    const long long v = delta;
    return {delta >= 1 ? "addcoins" : "usecoins", v < 0 ? -v : v};
}

int64_t nextChangeTime(int64_t now, int64_t lastChanged) {
    // The maximum stays put because adding 1 would overflow. Below it the result is strictly later
    // than the last change even if the device clock went back: now 50, last 80 gives 81.
    if (lastChanged == INT64_MAX) return lastChanged;
    return std::max(now, lastChanged + 1);
}

Answer readAnswer(bool transported, const std::string& body) {
    if (!transported) return Answer::Unknown;
    rapidjson::Document d;
    // The iterative parser keeps its nesting on the heap, so a deeply nested body cannot exhaust
    // the call stack.
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return Answer::Unknown;
    auto s = d.FindMember("sxs");
    // A missing "sxs" or one of another type, even the text "1", stays Unknown; Refused needs an
    // integer other than 1.
    if (s == d.MemberEnd() || !s->value.IsInt()) return Answer::Unknown;
    return s->value.GetInt() == 1 ? Answer::Applied : Answer::Refused;
}

int64_t answerLts(const std::string& body) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return 0;
    auto l = d.FindMember("lts");
    // Zero and negative times give the same 0 as a missing member, so a caller sees one "not told"
    // value.
    return l != d.MemberEnd() && l->value.IsInt64() && l->value.GetInt64() > 0 ? l->value.GetInt64() : 0;
}

bool isWriteId(const std::string& id) {
    if (id.empty() || id.size() > 40) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::string joinIds(const std::vector<std::string>& ids) {
    std::string out;
    for (const std::string& id : ids) {
        if (!out.empty()) out += ',';
        out += id;
    }
    return out;
}

double retryDelay(int attempt) {
    double d = 2;
    // The loop stops once d reaches 60, so a huge attempt number neither runs long nor overflows.
    // Attempt 4 gives 32; attempt 5 reaches 64 and is cut to 60.
    for (int i = 0; i < attempt && d < 60; ++i) d *= 2;
    return std::min(d, 60.0);
}

bool isLevelOrder(const std::vector<int>& order) {
    if (order.size() != static_cast<size_t>(kLevels)) return false;
    std::vector<bool> seen(kLevels, false);
    for (int x : order) {
        // The range test must come before seen[x], which it keeps in bounds. With the exact length
        // checked above, no repeats means no level is missing.
        if (x < 0 || x >= kLevels || seen[x]) return false;
        seen[x] = true;
    }
    return true;
}

namespace {

// Null means absent, which lets callers treat a missing member differently from a wrong type. The
// value o must be an object, and the pointer is good only while o's document lives.
const rapidjson::Value* member(const rapidjson::Value& o, const char* key) {
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? nullptr : &it->value;
}

// Distinct integers in [0, 1000); false on any other element.
bool readNumbers(const rapidjson::Value* v, std::vector<int>& out) {
    out.clear();
    if (!v) return true;
    if (!v->IsArray()) return false;
    std::set<int> seen;
    for (const auto& e : v->GetArray()) {
        // insert().second is false for a repeat, so [3,3] fails. On failure out may hold the
        // elements before the bad one, so callers must drop it.
        if (!e.IsInt() || e.GetInt() < 0 || e.GetInt() >= 1000 || !seen.insert(e.GetInt()).second) return false;
        out.push_back(e.GetInt());
    }
    return true;
}

// The add shifts numbers on their way out: 1 turns the 0-based level order into the 1-based one on
// the wire, 0 leaves word numbers alone.
void writeInts(const std::vector<int>& v, int add, rapidjson::Value& out, rapidjson::Document::AllocatorType& al) {
    out.SetArray();
    for (int x : v) out.PushBack(x + add, al);
}

}  // namespace

std::optional<CategoryRecord> readRecord(const rapidjson::Value& v) {
    if (!v.IsObject()) return std::nullopt;
    // Absent members keep these defaults, so {} reads as level 0 with no order, no solved words
    // and tw -1.
    CategoryRecord r;
    if (const rapidjson::Value* li = member(v, "li")) {
        if (!li->IsInt() || li->GetInt() < 0 || li->GetInt() > kLevels) return std::nullopt;
        r.li = li->GetInt();
    }
    if (const rapidjson::Value* lo = member(v, "lo")) {
        if (!lo->IsArray()) return std::nullopt;
        std::vector<int> order;
        bool ints = true;
        for (const auto& e : lo->GetArray()) {
            if (!e.IsInt()) {
                ints = false;
                break;
            }
            order.push_back(e.GetInt() - 1);
        }
        // A bad order only leaves r.lo empty, while a bad "li" or "ld" fails the whole record.
        // mergeRecord then takes the other side's order or joins by level alone.
        if (ints && isLevelOrder(order)) r.lo = std::move(order);
    }
    if (const rapidjson::Value* ld = member(v, "ld")) {
        if (!ld->IsObject()) return std::nullopt;
        if (!readNumbers(member(*ld, "a"), r.a) || !readNumbers(member(*ld, "d"), r.d)) return std::nullopt;
        if (const rapidjson::Value* tw = member(*ld, "tw")) {
            if (!tw->IsInt() || tw->GetInt() < 0 || tw->GetInt() > 1000) return std::nullopt;
            r.tw = tw->GetInt();
        }
    }
    // A finished category has no current level, so leftover words are dropped before they can
    // reach a merge or a comparison.
    if (r.li == kLevels) {
        r.a.clear();
        r.d.clear();
        r.tw = -1;
    }
    return r;
}

void writeRecord(const CategoryRecord& r, rapidjson::Value& out, rapidjson::Document::AllocatorType& al,
                 bool withWordCount) {
    out.SetObject();
    // The order is not written here, so a finished record reads back with an empty lo.
    if (r.li >= kLevels) {
        out.AddMember("li", kLevels, al);
        return;
    }
    rapidjson::Value lo, a, d, ld(rapidjson::kObjectType);
    writeInts(r.lo, 1, lo, al);
    writeInts(r.a, 0, a, al);
    writeInts(r.d, 0, d, al);
    out.AddMember("lo", lo, al);
    out.AddMember("li", r.li, al);
    ld.AddMember("a", a, al);
    ld.AddMember("d", d, al);
    if (withWordCount && r.tw >= 0) ld.AddMember("tw", r.tw, al);
    // Added last because AddMember moves its value: ld is null afterwards and could not take "tw"
    // any more. The same move empties lo, a and d above.
    out.AddMember("ld", ld, al);
}

std::string writeProps(const SaveState& s, bool withQuizzes) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& al = doc.GetAllocator();
    doc.AddMember("coins", s.coins, al);
    rapidjson::Value cats(rapidjson::kObjectType);
    for (const auto& [name, rec] : s.cats) {
        rapidjson::Value v;
        // The word count stays out of the props, so it is not part of what this text carries.
        writeRecord(rec, v, al, false);
        cats.AddMember(rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), al), v, al);
    }
    doc.AddMember("cats", cats, al);
    if (withQuizzes) {
        rapidjson::Value dqz(rapidjson::kObjectType);
        for (const auto& [key, value] : s.dqz)
            dqz.AddMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), al), rapidjson::Value(value), al);
        doc.AddMember("dqz", dqz, al);
    }
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    doc.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

bool replySucceeded(const std::string& body) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return false;
    // An unreadable body and a refusal both end as false here; readAnswer is the one that tells
    // them apart.
    const rapidjson::Value* s = member(d, "sxs");
    return s && s->IsInt() && s->GetInt() == 1;
}

std::optional<InitReply> readInitReply(const std::string& body) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return std::nullopt;
    const rapidjson::Value* sxs = member(d, "sxs");
    if (!sxs || !sxs->IsInt() || sxs->GetInt() != 1) return std::nullopt;
    const rapidjson::Value* data = member(d, "data");
    if (!data || !data->IsObject()) return std::nullopt;
    InitReply r;
    const rapidjson::Value* stkn = member(*data, "stkn");
    // The token is the one required member of "data"; the members below may be missing, but a
    // present one must be valid.
    if (!stkn || !stkn->IsString() || stkn->GetStringLength() == 0) return std::nullopt;
    r.stkn.assign(stkn->GetString(), stkn->GetStringLength());
    // Without "lts" the time stays 0, which decideOnInit reads as a server that holds nothing.
    if (const rapidjson::Value* lts = member(*data, "lts")) {
        if (!lts->IsInt64() || lts->GetInt64() < 0) return std::nullopt;
        r.lts = lts->GetInt64();
    }
    if (const rapidjson::Value* coins = member(*data, "coins")) {
        if (!coins->IsInt() || coins->GetInt() < 0) return std::nullopt;
        // The flag separates a sent balance of 0 from no balance at all, since state.coins is 0 in
        // both cases.
        r.hasCoins = true;
        r.state.coins = coins->GetInt();
    }
    if (const rapidjson::Value* cats = member(*data, "cats")) {
        if (!cats->IsObject()) return std::nullopt;
        for (const auto& m : cats->GetObject()) {
            auto rec = readRecord(m.value);
            // One bad category rejects the reply, so no half-read state is returned.
            if (!rec) return std::nullopt;
            r.state.cats[std::string(m.name.GetString(), m.name.GetStringLength())] = *rec;
        }
    }
    if (const rapidjson::Value* dqz = member(*data, "dqz")) {
        if (!dqz->IsObject()) return std::nullopt;
        r.hasDqz = true;
        for (const auto& m : dqz->GetObject()) {
            std::string key(m.name.GetString(), m.name.GetStringLength());
            if (!isQuizKey(key) || !m.value.IsInt() || (m.value.GetInt() != 0 && m.value.GetInt() != 1))
                return std::nullopt;
            r.state.dqz[key] = m.value.GetInt();
        }
    }
    if (const rapidjson::Value* wids = member(*data, "wids")) {
        if (!wids->IsObject()) return std::nullopt;
        for (const auto& m : wids->GetObject()) {
            std::string id(m.name.GetString(), m.name.GetStringLength());
            if (!isWriteId(id) || !m.value.IsInt64() || m.value.GetInt64() <= 0) return std::nullopt;
            r.arrived[id] = m.value.GetInt64();
        }
    }
    return r;
}

std::string quizKey(int year, int month, int day) {
    char buf[32];
    // Padding keeps the length fixed for a four-digit year, so 2024, 3, 7 gives "20240307" and the
    // map's text order is date order.
    std::snprintf(buf, sizeof buf, "%d%02d%02d", year, month, day);
    return buf;
}

bool isQuizKey(const std::string& key) {
    // With eight digits assured, the std::stoi calls below cannot throw. The day is compared with
    // 31 whatever the month.
    if (key.size() != 8 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int month = std::stoi(key.substr(4, 2)), day = std::stoi(key.substr(6, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int serverQuizValue(int localStatus) {
    // The server has no value for "none", hence -1; the others shift down by one, 1 to 0 and 2 to
    // 1.
    if (localStatus == 0) return -1;
    return localStatus == 2 ? 1 : 0;
}

int localQuizStatus(int serverValue) {
    if (serverValue == 1) return 2;
    if (serverValue == 0) return 1;
    return -1;
}

int64_t historyFor(const std::string& historyOwner, const std::string& uid, int64_t lastChanged) {
    if (historyOwner.empty() || historyOwner == uid) return lastChanged;
    // Another account's history counts as none, which steers decideOnInit to a fresh upload or the
    // choice instead of overwriting by time.
    return 0;
}

InitAction decideOnInit(int64_t history, int64_t base, int64_t lts) {
    if (history == 0) return lts == 0 ? InitAction::UploadFresh : InitAction::OfferChoice;
    // Compared for inequality, not order, so a server time earlier than base also counts as a
    // move.
    const bool serverMoved = lts != base;
    const bool localMoved = history != base;
    if (base == 0) {
        // An older install without an exchange on record: the timestamps alone decide.
        return lts > history ? InitAction::Restore : InitAction::Upload;
    }
    // Must precede the Restore test, which would otherwise drop local changes. With base 100:
    // history 120 and lts 130 merge, history 100 and lts 130 restore, history 120 and lts 100
    // upload.
    if (serverMoved && localMoved) return InitAction::Merge;
    if (serverMoved) return InitAction::Restore;
    return InitAction::Upload;
}

std::vector<bool> solvedFlags(const std::vector<int>& numbers, const std::vector<bool>& across,
                              const CategoryRecord& r) {
    std::vector<bool> out(numbers.size(), false);
    for (size_t i = 0; i < numbers.size(); ++i) {
        // An across and a down word can share a number, so the lists are searched separately.
        // Where across is shorter than numbers, the rest count as down words.
        const std::vector<int>& list = i < across.size() && across[i] ? r.a : r.d;
        out[i] = std::find(list.begin(), list.end(), numbers[i]) != list.end();
    }
    return out;
}

namespace {

// Keeps x's order and appends what y adds: {1,4} and {4,2} give {1,4,2}. No duplicates appear if x
// has none, which readNumbers requires too.
std::vector<int> joined(const std::vector<int>& x, const std::vector<int>& y) {
    std::vector<int> out = x;
    for (int v : y)
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

// The level file played at the current place, or -1 when the category is finished or its order is
// unknown.
int fileAt(const CategoryRecord& r) {
    if (r.li < 0 || r.li >= kLevels || r.lo.size() != static_cast<size_t>(kLevels)) return -1;
    return r.lo[r.li];
}

}  // namespace

CategoryRecord mergeRecord(const CategoryRecord& local, const CategoryRecord& server) {
    // The further side is taken whole, since solved words belong to one level and mean nothing on
    // another.
    if (local.li != server.li) return local.li > server.li ? local : server;
    if (local.li >= kLevels) return server;
    const int fl = fileAt(local), fs = fileAt(server);
    // An unknown file on either side is treated as a match, so solved words are joined rather than
    // lost.
    if (fl == fs || fl < 0 || fs < 0) {
        CategoryRecord r = server.lo.empty() ? local : server;
        r.a = joined(server.a, local.a);
        r.d = joined(server.d, local.d);
        if (r.tw < 0) r.tw = std::max(local.tw, server.tw);
        return r;
    }
    // The two sides play different level files at the same place: the one further in its level.
    return local.a.size() + local.d.size() > server.a.size() + server.d.size() ? local : server;
}

SaveState merge(const SaveState& local, const SaveState& server, int baseCoins) {
    SaveState out;
    // Summed in 64 bits because two int balances can overflow. Base 100, server 150 and local 130
    // give 180; server 10 and local 20 give -70, which the clamp lifts to 0.
    const long long coins = static_cast<long long>(server.coins) + local.coins - baseCoins;
    out.coins = static_cast<int>(std::clamp<long long>(coins, 0, INT32_MAX));
    // Starting from the server's categories keeps those this device lacks; the loop then adds or
    // merges the local ones.
    out.cats = server.cats;
    for (const auto& [name, rec] : local.cats) {
        auto it = out.cats.find(name);
        out.cats[name] = it == out.cats.end() ? rec : mergeRecord(rec, it->second);
    }
    out.dqz = server.dqz;
    // Completed (1) beats played (0), and a day known to one side alone keeps its value.
    for (const auto& [key, v] : local.dqz) out.dqz[key] = std::max(out.dqz.count(key) ? out.dqz[key] : 0, v);
    return out;
}

}  // namespace sync_rules

// SyncRules.cpp: validation and merging of uploaded game state.
#include "server/core/SyncRules.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "server/core/JsonUtil.h"

namespace srv {

namespace {

bool isIntArray(const rapidjson::Value& v) {
    if (!v.IsArray() || v.Size() > 1000) return false;
    for (const auto& e : v.GetArray())
        if (!e.IsInt64()) return false;
    return true;
}

bool validName(const rapidjson::Value& name) {
    if (name.GetStringLength() == 0 || name.GetStringLength() > 64) return false;
    for (unsigned i = 0; i < name.GetStringLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(name.GetString()[i]);
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool validRecord(const rapidjson::Value& r) {
    if (!r.IsObject()) return false;
    for (const auto& m : r.GetObject()) {
        std::string k(m.name.GetString(), m.name.GetStringLength());
        if (k == "li") {
            if (!m.value.IsInt() || m.value.GetInt() < 0 || m.value.GetInt() > 10) return false;
        } else if (k == "lo") {
            if (!isIntArray(m.value)) return false;
        } else if (k == "ld") {
            if (!m.value.IsObject()) return false;
            for (const auto& d : m.value.GetObject()) {
                std::string dk(d.name.GetString(), d.name.GetStringLength());
                if (dk == "a" || dk == "d") {
                    if (!isIntArray(d.value)) return false;
                } else if (dk == "tw") {
                    if (!d.value.IsInt()) return false;
                } else {
                    return false;
                }
            }
        } else {
            return false;
        }
    }
    return true;
}

bool validDateId(const char* s, size_t n) {
    if (n != 8) return false;
    for (size_t i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

std::optional<int64_t> parseInt(const std::string& text, bool allowNegative) {
    size_t i = 0;
    bool neg = false;
    if (allowNegative && !text.empty() && text[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i >= text.size() || text.size() - i > 18) return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return neg ? -v : v;
}

std::optional<Props> parseProps(const std::string& json) {
    rapidjson::Document d;
    if (!parseJsonObject(json, d)) return std::nullopt;
    Props p;
    auto coins = d.FindMember("coins");
    if (coins == d.MemberEnd() || !coins->value.IsInt64() || coins->value.GetInt64() < 0 ||
        coins->value.GetInt64() > 2000000000)
        return std::nullopt;
    p.coins = coins->value.GetInt64();
    auto cats = d.FindMember("cats");
    if (cats != d.MemberEnd()) {
        if (!cats->value.IsObject() || cats->value.MemberCount() > 1000) return std::nullopt;
        for (const auto& m : cats->value.GetObject())
            if (!validName(m.name) || !validRecord(m.value)) return std::nullopt;
        p.cats = writeJson(cats->value);
    }
    auto dqz = d.FindMember("dqz");
    if (dqz != d.MemberEnd()) {
        if (!dqz->value.IsObject() || dqz->value.MemberCount() > 20000) return std::nullopt;
        for (const auto& m : dqz->value.GetObject()) {
            if (!validDateId(m.name.GetString(), m.name.GetStringLength())) return std::nullopt;
            if (!m.value.IsInt() || (m.value.GetInt() != 0 && m.value.GetInt() != 1)) return std::nullopt;
        }
        p.dqz = writeJson(dqz->value);
        p.forced = true;
    }
    return p;
}

std::string mergeCats(const std::string& stored, const std::string& incoming, bool replaceAll) {
    if (replaceAll) return incoming;
    rapidjson::Document a, b;
    if (!parseJsonObject(stored, a)) a.SetObject();
    if (!parseJsonObject(incoming, b)) return writeJson(a);
    for (auto& m : b.GetObject()) {
        auto it = a.FindMember(m.name);
        if (it != a.MemberEnd()) it->value.CopyFrom(m.value, a.GetAllocator());
        else a.AddMember(rapidjson::Value(m.name, a.GetAllocator()), rapidjson::Value(m.value, a.GetAllocator()),
                         a.GetAllocator());
    }
    return writeJson(a);
}

std::string mergeDqz(const std::string& stored, const std::string& incoming) {
    rapidjson::Document a, b;
    if (!parseJsonObject(stored, a)) a.SetObject();
    if (!parseJsonObject(incoming, b)) return writeJson(a);
    for (auto& m : b.GetObject()) {
        if (!m.value.IsInt()) continue;
        auto it = a.FindMember(m.name);
        if (it == a.MemberEnd()) {
            a.AddMember(rapidjson::Value(m.name, a.GetAllocator()), rapidjson::Value(m.value.GetInt()),
                        a.GetAllocator());
        } else if (!it->value.IsInt() || it->value.GetInt() < m.value.GetInt()) {
            it->value.SetInt(m.value.GetInt());
        }
    }
    return writeJson(a);
}

std::optional<std::string> quizDateId(const std::string& qname) {
    std::string s = qname;
    const std::string prefix = "dailyquiz";
    if (s.rfind(prefix, 0) == 0) s = s.substr(prefix.size());
    if (!validDateId(s.c_str(), s.size())) return std::nullopt;
    return s;
}

bool sessionMayWrite(const GameState& state, const Session& session) {
    return state.lts <= session.seenLts || state.ltsSession == session.id;
}

}  // namespace srv

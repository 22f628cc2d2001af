// SyncLedger.cpp: the base and the writes whose answers are not known.
#include "sync/SyncLedger.h"

#include <algorithm>
#include <random>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

std::string randomId() {
    static std::mt19937_64 rng{std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32)};
    static const char hex[] = "0123456789abcdef";
    uint64_t v = rng();
    std::string out(16, '0');
    for (char& c : out) {
        c = hex[v & 15];
        v >>= 4;
    }
    return out;
}

}  // namespace

SyncLedger::SyncLedger() : makeId(randomId) {}

void SyncLedger::setBase(int64_t lts, int coins) {
    baseLts_ = lts;
    baseCoins_ = coins;
}

const SyncLedger::Write& SyncLedger::record(Write::Kind kind, int64_t tstmp, int value) {
    Write w;
    w.kind = kind;
    w.id = makeId();
    w.tstmp = tstmp;
    w.value = value;
    writes_.push_back(std::move(w));
    return writes_.back();
}

int64_t SyncLedger::applied(size_t index, int64_t lts, int64_t lastChanged) {
    const Write w = writes_[index];
    if (w.kind == Write::Kind::Coins) {
        baseCoins_ += w.value;
        writes_.erase(writes_.begin() + static_cast<std::ptrdiff_t>(index));
        return lastChanged;
    }
    // The server held exactly this upload: what came before it is inside it.
    writes_.erase(writes_.begin(), writes_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    baseLts_ = lts > 0 ? lts : w.tstmp;
    baseCoins_ = w.value;
    // The server may have moved the time on (a clock behind); the device's history follows,
    // so that it equals the base only while nothing changed here since.
    if (lastChanged == w.tstmp) return baseLts_;
    return lastChanged > baseLts_ ? lastChanged : baseLts_ + 1;
}

int64_t SyncLedger::answered(const std::string& id, sync_rules::Answer answer, int64_t lts, int64_t lastChanged) {
    auto it = std::find_if(writes_.begin(), writes_.end(), [&](const Write& w) { return w.id == id; });
    if (it == writes_.end()) return lastChanged;  // made moot by a later upload
    switch (answer) {
        case sync_rules::Answer::Applied:
            return applied(static_cast<size_t>(it - writes_.begin()), lts, lastChanged);
        case sync_rules::Answer::Refused:
            writes_.erase(it);
            return lastChanged;
        case sync_rules::Answer::Unknown:
            it->inFlight = false;
            return lastChanged;
    }
    return lastChanged;
}

bool SyncLedger::inFlight() const {
    return std::any_of(writes_.begin(), writes_.end(), [](const Write& w) { return w.inFlight; });
}

std::vector<std::string> SyncLedger::unanswered() const {
    std::vector<std::string> out;
    for (const Write& w : writes_)
        if (!w.inFlight) out.push_back(w.id);
    if (out.size() > kMaxAsked) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(kMaxAsked));
    return out;
}

int64_t SyncLedger::resolve(const std::vector<std::string>& asked, const std::map<std::string, int64_t>& arrived,
                            int64_t lastChanged) {
    // In the order they were sent: a later upload that arrived overrides what came before.
    for (size_t i = 0; i < writes_.size();) {
        const Write& w = writes_[i];
        if (w.inFlight || std::find(asked.begin(), asked.end(), w.id) == asked.end()) {
            ++i;
            continue;
        }
        auto a = arrived.find(w.id);
        if (a == arrived.end()) {
            writes_.erase(writes_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const bool upload = w.kind == Write::Kind::Upload;
        lastChanged = applied(i, a->second, lastChanged);
        // An upload took the writes before it along: the rest starts at the front again.
        if (upload) i = 0;
    }
    return lastChanged;
}

std::string SyncLedger::saveWrites() const {
    rapidjson::Document d;
    d.SetArray();
    auto& al = d.GetAllocator();
    for (const Write& w : writes_) {
        rapidjson::Value o(rapidjson::kObjectType);
        o.AddMember("k", rapidjson::Value(w.kind == Write::Kind::Upload ? "u" : "c", al), al);
        o.AddMember("id", rapidjson::Value(w.id.c_str(), static_cast<rapidjson::SizeType>(w.id.size()), al), al);
        o.AddMember("t", w.tstmp, al);
        o.AddMember("v", w.value, al);
        d.PushBack(o, al);
    }
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> wr(buf);
    d.Accept(wr);
    return std::string(buf.GetString(), buf.GetSize());
}

void SyncLedger::loadWrites(const std::string& text) {
    writes_.clear();
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsArray()) return;
    for (const auto& o : d.GetArray()) {
        if (!o.IsObject()) continue;
        auto k = o.FindMember("k"), id = o.FindMember("id"), t = o.FindMember("t"), v = o.FindMember("v");
        if (k == o.MemberEnd() || id == o.MemberEnd() || t == o.MemberEnd() || v == o.MemberEnd() ||
            !k->value.IsString() || !id->value.IsString() || !t->value.IsInt64() || !v->value.IsInt())
            continue;
        Write w;
        const std::string kind = k->value.GetString();
        if (kind != "u" && kind != "c") continue;
        w.kind = kind == "u" ? Write::Kind::Upload : Write::Kind::Coins;
        w.id = id->value.GetString();
        if (!sync_rules::isWriteId(w.id)) continue;
        w.tstmp = t->value.GetInt64();
        w.value = v->value.GetInt();
        // Whatever was on its way when the program ended is now a write whose answer was lost.
        w.inFlight = false;
        writes_.push_back(std::move(w));
    }
}

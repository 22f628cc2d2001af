// PrivacyRules.cpp: links, bodies and scheme answers of the privacy and support screens.
#include "privacy/PrivacyRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/GameConfig.h"
#include "engine/services/OpenUrl.h"

namespace privacy_rules {

namespace {
// Builds links and request bodies and judges incoming links and versions, keeping no state between
// calls. Link checks read the scheme through lowerScheme, so "HTTPS:" and "https:" count the same,
// and text without a colon has the scheme "", which matches none of the accepted ones. Web and
// store links must then also pass eng::OpenUrl::isAllowed. Identifiers and query values go through
// percentEncode before they are joined to an address, and updateRequired leaves the ordering of
// versions to compareVersions.
std::string lowerScheme(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return "";
    std::string s = url.substr(0, colon);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length is passed along, so a zero byte inside the value does not cut it short. The writer
// adds the quotes and the escapes, so callers hand over raw text.
void addString(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key, const std::string& v) {
    w.Key(key);
    w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
}
}  // namespace

std::string storeId(const GameConfig& cfg, int os) {
    if (os == 1) return cfg.storeIdApple;
    if (os == 3) return cfg.storeIdAmazon;
    return cfg.storeIdAndroid;
}

std::string storeWebPage(const GameConfig& cfg, int os) {
    const std::string id = percentEncode(storeId(cfg, os));
    if (os == 1) return "https://apps.apple.com/app/id" + id;
    if (os == 3) return "https://www.amazon.com/gp/mas/dl/android?p=" + id;
    return "https://play.google.com/store/apps/details?id=" + id;
}

std::string storeAppLink(const GameConfig& cfg, int os) {
    const std::string id = percentEncode(storeId(cfg, os));
    if (os == 1) return "itms-apps://itunes.apple.com/app/id" + id;
    return "market://details?id=" + id;
}

std::string updateLink(const GameConfig& cfg, int os) {
    // A configured address that is empty or not a web link is passed over, and phoneStoreLinks
    // then chooses between the store app and its web page.
    if (isWebLink(cfg.updateUrl)) return cfg.updateUrl;
    return cfg.phoneStoreLinks ? storeAppLink(cfg, os) : storeWebPage(cfg, os);
}

bool isWebLink(const std::string& url) {
    const std::string s = lowerScheme(url);
    return (s == "http" || s == "https") && eng::OpenUrl::isAllowed(url);
}

bool isStoreAppLink(const std::string& url) {
    const std::string s = lowerScheme(url);
    return (s == "market" || s == "itms-apps" || s == "itms-appss") && eng::OpenUrl::isAllowed(url);
}

SchemeAction moreAppsAction(const std::string& url, const std::string& scheme, bool allowStore) {
    SchemeAction a;
    std::string want = scheme;
    for (auto& c : want) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty configured scheme has to stop here: lowerScheme also gives "" for text without a
    // colon, so an empty url would match and the substr below would throw. After a match the colon
    // is known to sit at want.size().
    if (want.empty() || lowerScheme(url) != want) return a;
    std::string rest = url.substr(want.size() + 1);
    std::string bare = rest.rfind("//", 0) == 0 ? rest.substr(2) : rest;
    if (bare == "back" || bare == "back/") {
        a.kind = SchemeAction::Back;
        return a;
    }
    a.target = rest;
    a.kind = isWebLink(rest) || (allowStore && isStoreAppLink(rest)) ? SchemeAction::Open : SchemeAction::Refuse;
    return a;
}

std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned because std::isalnum must not get a negative value and the shift
    // must give an index from 0 to 15. A space, 32, has the halves 2 and 0 and becomes "%20".
    for (unsigned char c : s) {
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

std::string withQuery(const std::string& base, const std::string& key, const std::string& value) {
    const char sep = base.find('?') == std::string::npos ? '?' : '&';
    return base + sep + percentEncode(key) + "=" + percentEncode(value);
}

std::string emailJson(const std::string& email, const std::string& appName, const std::string& os,
                      const std::string& ip, const std::string& fbid) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    addString(w, "email", email);
    addString(w, "appName", appName);
    addString(w, "os", os);
    addString(w, "ipAddress", ip);
    addString(w, "fbid", fbid);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

std::string uploadUrl(const std::string& service) {
    const std::string path = "api/addEmail";
    // The length is compared first, since the subtraction would wrap around for a service shorter
    // than the path. "host" and "host/" both become "host/api/addEmail", an address that already
    // ends that way is kept, and an empty one gives the bare path without a leading slash.
    if (service.size() >= path.size() && service.compare(service.size() - path.size(), path.size(), path) == 0)
        return service;
    return service + (service.empty() || service.back() == '/' ? "" : "/") + path;
}

std::string dataRequestPage(const std::string& service, const std::string& page) {
    return service + (service.empty() || service.back() == '/' ? "" : "/") + page;
}

std::string supportBody(int cohort, const std::string& gameId) {
    // The fixed text takes 20 characters, an int at most 11 and the terminator one, so 32 of the
    // 48 bytes are enough. The game id is appended as a string afterwards and may have any length.
    char head[48];
    std::snprintf(head, sizeof head, "COHORT : %d\nGAME ID : ", cohort);
    return head + gameId + "\n";
}

// The inverse of supportBody, so the two labels must stay the same in both. cohort and gameId are
// written only after all checks have passed; on false they keep their old values.
bool parseSupportBody(const std::string& body, int& cohort, std::string& gameId) {
    const std::string c = "COHORT : ", g = "\nGAME ID : ";
    if (body.rfind(c, 0) != 0) return false;
    size_t at = body.find(g);
    if (at == std::string::npos) return false;
    const std::string num = body.substr(c.size(), at - c.size());
    // std::strtol would turn empty text into 0 with end on the terminator, which the check below
    // would accept.
    if (num.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(num.c_str(), &end, 10);
    // Something is left after the number, as in "7x", so the text is not a cohort.
    if (!end || *end) return false;
    cohort = static_cast<int>(v);
    gameId = body.substr(at + g.size());
    while (!gameId.empty() && (gameId.back() == '\n' || gameId.back() == '\r')) gameId.pop_back();
    return true;
}

int compareVersions(const std::string& a, const std::string& b) {
    auto parts = [](const std::string& v) {
        std::vector<long> out;
        size_t i = 0;
        // The loop also runs at i == v.size(), so an empty version gives one part, 0, and "1."
        // gives 1 and 0.
        while (i <= v.size()) {
            size_t dot = v.find('.', i);
            if (dot == std::string::npos) dot = v.size();
            // Only the leading digits of a part count: "2-beta" is 2, and a part without digits is
            // 0.
            out.push_back(std::strtol(v.substr(i, dot - i).c_str(), nullptr, 10));
            i = dot + 1;
        }
        return out;
    };
    std::vector<long> x = parts(a), y = parts(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        // The shorter version is filled up with zeros, so "1.2" equals "1.2.0" and is below
        // "1.2.1".
        long p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

bool updateRequired(const std::string& json, const std::string& current, std::string& releasePage) {
    rapidjson::Document d;
    // The iterative parser keeps its nesting off the call stack, so a deeply nested document
    // cannot overflow it.
    d.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (d.HasParseError() || !d.IsObject()) return false;
    // The first key in the list that holds a string wins; a key with a number or another type is
    // passed over and the next one is tried.
    auto str = [&d](std::initializer_list<const char*> keys) -> std::string {
        for (const char* k : keys) {
            auto it = d.FindMember(k);
            if (it != d.MemberEnd() && it->value.IsString())
                return std::string(it->value.GetString(), it->value.GetStringLength());
        }
        return "";
    };
    const std::string page = str({"store", "release_page", "url", "download_url"});
    // Set even when no update turns out to be required, and left as the caller had it when the
    // document names no web link.
    if (isWebLink(page)) releasePage = page;
    const std::string latest = str({"version", "latest", "latest_version"});
    const std::string minimum = str({"minimum", "min_version", "minimum_version", "critical_below"});
    bool critical = false;
    auto c = d.FindMember("critical");
    if (c != d.MemberEnd() && c->value.IsBool()) critical = c->value.GetBool();
    // Being below the minimum is enough by itself: 1.4 against a minimum of 1.5 must update.
    // Otherwise a newer version counts only with the critical flag: 1.5 against a latest of 1.6
    // must update when critical is true, and need not when it is false or absent.
    if (!minimum.empty() && compareVersions(current, minimum) < 0) return true;
    return critical && !latest.empty() && compareVersions(current, latest) < 0;
}

}  // namespace privacy_rules

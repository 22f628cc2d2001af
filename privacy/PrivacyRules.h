// PrivacyRules.h: the plain rules of consent, upload, support, other apps and updates: links,
// request bodies and the custom-scheme answers, testable without a scene.
#pragma once
#include <string>

class GameConfig;

namespace privacy_rules {

// The game's store identifier for an OS code (1 iOS, 3 Amazon, else Google Play).
std::string storeId(const GameConfig& cfg, int os);
// The store's web page of the game (https), for sharing and for desktops.
std::string storeWebPage(const GameConfig& cfg, int os);
// The store app's own link (market:// or itms-apps://), only for a phone.
std::string storeAppLink(const GameConfig& cfg, int os);
// Where "Update" leads: the configured release page when it is a web link, else the store app
// on a phone, else the store's web page.
std::string updateLink(const GameConfig& cfg, int os);

// True for http(s) links with a host.
bool isWebLink(const std::string& url);
// True for the store links a phone may open.
bool isStoreAppLink(const std::string& url);

// What a link of the other-apps page asks for.
struct SchemeAction {
    enum Kind { Ignore, Back, Open, Refuse };
    Kind kind = Ignore;
    std::string target;  // the link to open (Open, Refuse)
};
// "scheme:back" and "scheme://back" close the page; "scheme:<link>" opens the link when it
// is http(s) (or a store link when allowStore); everything else is refused. Links of another
// scheme are ignored.
SchemeAction moreAppsAction(const std::string& url, const std::string& scheme, bool allowStore);

// base + "?key=value" (or "&key=value"), the value percent-encoded.
std::string withQuery(const std::string& base, const std::string& key, const std::string& value);
std::string percentEncode(const std::string& s);

// The e-mail upload body, written with a JSON writer (member order as the service expects).
std::string emailJson(const std::string& email, const std::string& appName, const std::string& os,
                      const std::string& ip, const std::string& fbid);
// The upload address: the configured service address, with "api/addEmail" appended unless
// it already names it.
std::string uploadUrl(const std::string& service);
// A page under the data-request service ("license", "adconsent").
std::string dataRequestPage(const std::string& service, const std::string& page);

// "COHORT : %d\nGAME ID : %s\n"
std::string supportBody(int cohort, const std::string& gameId);
// Reads the two values back out of a support body; false when it is not one.
bool parseSupportBody(const std::string& body, int& cohort, std::string& gameId);

// Dotted version numbers compared part by part ("1.10" > "1.9"); -1, 0 or 1.
int compareVersions(const std::string& a, const std::string& b);
// Reads the version document: true when this version must update. The release page it names
// (an https link) goes to releasePage.
bool updateRequired(const std::string& json, const std::string& currentVersion, std::string& releasePage);

}  // namespace privacy_rules

// FirebaseManager.cpp: the parameter document, list parameters, chests, bonus coins, deep links.
#include "app/FirebaseManager.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "app/GameEvents.h"
#include "app/SceneHooks.h"
#include "content/JsonRead.h"
#include "content/PuzzleHelper.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformCalls.h"

namespace {

// Owns the single instance. destroyInstance() empties it, which ends every pointer handed out
// before; the next getInstance() builds a new object holding the built-in parameters again.
std::unique_ptr<FirebaseManager>& slot() {
    static std::unique_ptr<FirebaseManager> instance;
    return instance;
}

// atoi without its undefined overflow: leading white space, a sign, digits; clamped.
int toInt(const std::string& s) {
    errno = 0;
    // Parsing stops at the first character that is no digit and gives 0 when there are none:
    // "12abc" is 12, "abc" is 0. Values beyond long long saturate, and the two checks below bring
    // the result into int range.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Text of white space alone gives an empty string. The casts are needed because isspace is
// undefined for negative char values, which bytes above 127 can be.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Compared with the running scene's tag in handleDeeplink(), so a link to the screen already
// showing does not open it a second time. Both must match the tags those scenes report.
constexpr int kSceneDailyQuiz = 5;
constexpr int kSceneAchievements = 6;

}  // namespace

// Types matter here: getGameParamInt() reads only JSON integers and getGameParamIntVtr() only
// strings, so costs are bare numbers and lists are quoted text.
const char* FirebaseManager::defaultDocument() {
    return R"({"expose_hint_cost":20,"remove_hint_cost":20,"solve_hint_cost":35,)"
           R"("category_price":200,"daily_quiz_price":25,"starting_coin_amount":100,)"
           R"("critical_update":0,"rate_the_app":1,"bonus_coin_schedule":"",)"
           R"("bonus_coin_range":"","double_your_rewards_interval":"","chest_string":""})";
}

FirebaseManager* FirebaseManager::getInstance() {
    if (!slot()) slot().reset(new FirebaseManager());
    return slot().get();
}

void FirebaseManager::destroyInstance() { slot().reset(); }

FirebaseManager::FirebaseManager() { init(); }

bool FirebaseManager::init() {
    params_.Parse(defaultDocument());
    return true;
}

void FirebaseManager::handleRemoteConfig(const std::string& json) {
    rapidjson::Document d;
    // The document is flat; anything but an object is treated like text that does not parse.
    if (!jsonread::parse(d, json) || !d.IsObject()) return;
    // The new document takes over whole, with no merging: a key it lacks reads as 0 or an empty
    // list from now on, not as its built-in value. The old content leaves with d.
    params_.Swap(d);
}

int FirebaseManager::getGameParamInt(const std::string& key) const {
    const rapidjson::Value* v = jsonread::member(params_, key.c_str());
    // A missing key, a quoted "20" and a fraction such as 20.5 all read as 0, so a caller cannot
    // tell them from a real 0.
    return v && v->IsInt() ? v->GetInt() : 0;
}

// Items keep their positions: an empty one counts as 0, so "1,,3" gives 1, 0, 3 and "1," gives 1,
// 0. Empty text is caught first, since the loop would turn it into a list holding one 0.
std::vector<int> FirebaseManager::parseIntList(const std::string& text) {
    std::vector<int> out;
    if (text.empty()) return out;
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        out.push_back(toInt(trim(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos))));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return out;
}

std::vector<int> FirebaseManager::getGameParamIntVtr(const std::string& key) const {
    const rapidjson::Value* v = jsonread::member(params_, key.c_str());
    if (!v || !v->IsString()) return {};
    return parseIntList(std::string(v->GetString(), v->GetStringLength()));
}

bool FirebaseManager::hasChestAt(int level) const {
    std::vector<int> chests = getGameParamIntVtr("chest_string");
    // Levels count from 0 and the list must have exactly ten entries; any other length means no
    // chests at all. The same test keeps the index below in range.
    if (chests.size() != 10 || level < 0 || level >= 10) return false;
    return chests[level] == 1;
}

// The key joins category and level, so "animals" and 3 give "chest_rewarded_animals_3".
// setChestRewarded() must build it the same way; a chest never recorded reads as not rewarded.
bool FirebaseManager::isChestRewarded(const std::string& category, int level) {
    return eng::SettingsStore::getInstance()->getBoolForKey(
        "chest_rewarded_" + category + "_" + std::to_string(level), false);
}

void FirebaseManager::setChestRewarded(const std::string& category, int level, bool rewarded) {
    auto* s = eng::SettingsStore::getInstance();
    s->setBoolForKey("chest_rewarded_" + category + "_" + std::to_string(level), rewarded);
    // Flushed at once, so the record of the reward does not wait for a later save.
    s->flush();
}

// For positive counts the result runs from 1 to 500 and then repeats: 499 gives 499, 500 gives
// 500, 501 gives 1, 1000 gives 500.
int FirebaseManager::bonusSchedulePosition(int count) {
    int m = count % 500;
    return m == 0 ? 500 : m;
}

// Asks for the bonus dialog when the count's position is in the schedule, and says whether it did.
// No coins are added here. The first match ends the search, so a position listed twice still opens
// one dialog.
bool FirebaseManager::giveBonusCoins(int count) {
    const int m = bonusSchedulePosition(count);
    for (int v : getGameParamIntVtr("bonus_coin_schedule")) {
        if (v == m) {
            GameEvents::triggerDialog("dialog-bonus-coins");
            return true;
        }
    }
    return false;
}

// Reports the gain to analytics only; the player's balance is not touched. The unnamed flag has no
// effect.
void FirebaseManager::earnCoins(int value, bool) {
    rapidjson::Document d;
    d.SetObject();
    d.AddMember("virtual_currency_name", "coins", d.GetAllocator());
    d.AddMember("value", value, d.GetAllocator());
    PCTrackFirebaseEvent("earn_virtual_currency", jsonread::write(d));
}

void FirebaseManager::spendCoins(const std::string& itemName, int value) {
    rapidjson::Document d;
    d.SetObject();
    auto& a = d.GetAllocator();
    // The name is copied into the document's allocator, while the literals are stored by reference
    // because they outlive the document.
    d.AddMember("item_name", rapidjson::Value(itemName.c_str(), static_cast<rapidjson::SizeType>(itemName.size()), a), a);
    d.AddMember("virtual_currency_name", "coins", a);
    d.AddMember("value", value, a);
    PCTrackFirebaseEvent("spend_virtual_currency", jsonread::write(d));
}

// The order of tests matters: "/videoad" and "/category/" are looked for anywhere in the link, and
// only then is the text after the first character compared as a whole action name. So "/login"
// connects, while "/login/x" matches nothing. An unknown action returns an ad of kind None.
FirebaseManager::DeeplinkAd FirebaseManager::handleDeeplink(const std::string& link) {
    DeeplinkAd ad;
    size_t at = link.find("/videoad");
    if (at != std::string::npos) {
        // A link must not be able to take coins: a negative amount pays nothing.
        int coins = toInt(link.substr(at + 8));
        ad.kind = DeeplinkAd::VideoForCoins;
        ad.coins = coins < 0 ? 0 : coins;
        return ad;
    }
    at = link.find("/category/");
    if (at != std::string::npos) {
        // 10 is the length of "/category/"; everything behind it is the id, so "/category/animals"
        // asks for "animals".
        std::string id = link.substr(at + 10);
        // The id names files and folders; one that could leave them is ignored.
        if (PuzzleHelper::isSafePathPart(id)) SceneHooks::get().requestLobby(id);
        return ad;
    }
    if (link.find('/') == std::string::npos) return ad;
    const std::string action = link.substr(1);
    if (action == "login") {
        PCFBConnect();
    } else if (action == "share") {
        PCShare("DEEPLINK");
    } else if (action == "ratetheapp") {
        PCRateApp();
    } else if (action == "ratetheappdialog") {
        if (getGameParamInt("rate_the_app") == 1) GameEvents::triggerDialog("dialog-rate");
    } else if (action == "dailyquiz") {
        if (SceneHooks::get().getRunningSceneTag() != kSceneDailyQuiz) SceneHooks::get().requestDailyQuiz(-1, -1);
    } else if (action == "achievements") {
        if (SceneHooks::get().getRunningSceneTag() != kSceneAchievements) SceneHooks::get().requestAchievements();
    } else if (action == "interstitial") {
        ad.kind = DeeplinkAd::Interstitial;
    }
    return ad;
}

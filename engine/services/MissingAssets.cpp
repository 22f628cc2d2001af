// MissingAssets.cpp: the once-per-name log and the once-per-run player message.
#include "engine/services/MissingAssets.h"

#include <cstdio>
#include <set>

#include "engine/core/MainQueue.h"
#include "engine/services/MessageBox.h"

namespace eng {

namespace {
// Logs each missing asset once and queues one player message for the run. note builds a "kind:
// name" key, lets the set reject repeats, lists new keys in order of arrival and posts a box to
// the main queue for the first. clear resets all of this state, so the same names can be logged
// and told again.
std::set<std::string>& seen() {
    static std::set<std::string> s;
    return s;
}
std::vector<std::string>& order() {
    static std::vector<std::string> v;
    return v;
}
bool& told() {
    static bool t = false;
    return t;
}
}  // namespace

void MissingAssets::note(const std::string& kind, const std::string& name) {
    const std::string what = kind + ": " + name;
    if (!seen().insert(what).second) return;
    order().push_back(what);
    std::fprintf(stderr, "asset missing or unreadable: %s\n", what.c_str());
    if (told()) return;
    // Set before posting, so other names noted before the queue runs add no second message.
    told() = true;
    MainQueue::post([what] {
        MessageBox::show("Missing game files",
                         "Some of the game's files are missing or damaged (" + what +
                             "). Reinstalling the game restores them.");
    });
}

std::vector<std::string> MissingAssets::noted() { return order(); }

void MissingAssets::clear() {
    seen().clear();
    order().clear();
    told() = false;
}

}  // namespace eng

// LobbyRules.cpp: tile order, layout, countdown, entry delays, tile and entry decisions.
#include "menus/LobbyRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace LobbyRules {

// Three lists keep the order of their input, and joining them ranks in progress before completed
// before locked. An unset callback counts as not a tutorial, not locked and level 0.
std::vector<std::string> tileOrder(const OrderInput& in) {
    auto tutorial = [&](const std::string& id) { return in.isTutorial && in.isTutorial(id); };
    auto level = [&](const std::string& id) { return in.level ? in.level(id) : 0; };
    std::vector<std::string> inProgress, completed, locked;
    for (const std::string& id : in.starting) {
        // Tutorial ids come in through in.tutorial alone, so they are not listed a second time
        // here.
        if (tutorial(id)) continue;
        (level(id) == kCompletedLevel ? completed : inProgress).push_back(id);
    }
    for (const std::string& id : in.lockable) {
        // The social id is left out here because it is appended last whatever its state.
        if (tutorial(id) || id == "social") continue;
        if (in.isLocked && in.isLocked(id))
            locked.push_back(id);
        else
            (level(id) == kCompletedLevel ? completed : inProgress).push_back(id);
    }
    std::vector<std::string> out;
    if (!in.tutorialHintShown) out = in.tutorial;
    for (auto* list : {&inProgress, &completed, &locked}) out.insert(out.end(), list->begin(), list->end());
    out.push_back("social");
    return out;
}

Layout layout(float W, float H, float B, int tiles, bool tall) {
    Layout l;
    // 536 is four tiles of 134, and four columns have five gaps: a width of 640 gives 20.8.
    l.gap = (W - 536) / 5;
    // Rounds up, so 9 tiles take 3 rows.
    l.rows = (tiles + kColumns - 1) / kColumns;
    l.rowPitch = 2 * l.gap + kTileSize;
    l.contentHeight = kTopMargin + l.gap + l.rows * l.rowPitch + 110 + (tall ? 50 : 0);
    const float view = H - B;
    l.viewShift = l.contentHeight < view ? view - l.contentHeight : 0;
    l.panelY = l.contentHeight - kTopMargin / 2;
    return l;
}

// y grows upwards, so rows count down from the content's top. Tile 5 is column 1, row 1: at a
// width of 640, x = 20.8 + 67 + 154.8 = 242.6.
void tileCentre(const Layout& l, int i, float& x, float& y) {
    const int c = i % kColumns, r = i / kColumns;
    x = l.gap + kTileSize / 2 + (l.gap + kTileSize) * c;
    y = (l.contentHeight - kTopMargin) - l.rowPitch * r - kTileSize / 2 - l.gap;
}

std::string countdownText(int hour, int minute) {
    // 15:30 leaves 1440 - 930 = 510 minutes, shown as 08:30!; midnight itself gives 24:00!, not
    // 00:00!.
    const int left = 1440 - (60 * hour + minute);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d!", left / 60, left % 60);
    return buf;
}

// The first tile starts alone and the rest in pairs: five tiles give 0, 0.1, 0.1, 0.133, 0.133 and
// a final delay of 0.167.
std::vector<float> entryDelays(int tiles, float* finalDelay) {
    std::vector<float> out;
    float d = 0;
    for (int k = 0; k < tiles; ++k) {
        out.push_back(d);
        if (k == 0)
            d += 0.1f;
        else if (k % 2 == 0)
            d += 1.0f / 30.0f;
    }
    if (finalDelay) *finalDelay = d;
    return out;
}

// Order matters: a completed remote category opens even when it is not downloaded.
TileAction tileAction(bool locked, int level, bool remote, bool downloaded) {
    if (locked) return TileAction::ShowUnlock;
    if (level == kCompletedLevel) return TileAction::OpenCompleted;
    if (remote && !downloaded) return TileAction::Download;
    return TileAction::Open;
}

// The first condition that holds wins, so one entry gets one greeting.
Greeting entryGreeting(bool syncOption, bool hasDeepLink, bool canShowUpdate, bool tutorialFirst,
                       bool tutorialUnlock) {
    if (syncOption) return Greeting::SyncOption;
    if (hasDeepLink) return Greeting::DeepLink;
    if (canShowUpdate) return Greeting::UpdateDialog;
    if (tutorialFirst) return Greeting::HintCategory;
    if (tutorialUnlock) return Greeting::HintUnlock;
    return Greeting::PendingAchievement;
}

// One press closes one dialog, and a running sync blocks only the exit.
BackAction backAction(bool unlockVisible, bool socialVisible, bool downloadVisible, bool syncBusy) {
    if (unlockVisible) return BackAction::CloseUnlock;
    if (socialVisible) return BackAction::CloseSocial;
    // The download goes on without its dialog: the back key always closes it.
    if (downloadVisible) return BackAction::CloseDownload;
    if (syncBusy) return BackAction::Nothing;
    return BackAction::Exit;
}

}  // namespace LobbyRules

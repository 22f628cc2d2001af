// LobbyRules.h: the lobby's decisions as plain functions: tile order, grid layout, countdown
// text, the tile animation's delays, what a tap on a tile does and which greeting runs on entry.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace LobbyRules {

constexpr float kTopMargin = 165;    // scroll content above the first tile row
constexpr float kTileSize = 134;
constexpr int kColumns = 4;
constexpr int kCompletedLevel = 10;  // a category whose stored level is 10 is done

// What the order needs to know about each category.
struct OrderInput {
    std::vector<std::string> starting;       // the starting categories, in their order
    std::vector<std::string> lockable;       // the catalogue's categories that start locked
    std::vector<std::string> tutorial;       // the first-play categories
    bool tutorialHintShown = false;
    std::function<bool(const std::string&)> isTutorial;
    std::function<bool(const std::string&)> isLocked;
    std::function<int(const std::string&)> level;
};
// Tutorial categories (only before the hint was shown), in progress, completed, locked, then
// "social".
std::vector<std::string> tileOrder(const OrderInput& in);

struct Layout {
    float gap = 0;            // M, between tiles and at the edges
    int rows = 0;
    float contentHeight = 0;  // C, the scroll content
    float viewShift = 0;      // how far the view moves up when the content is shorter
    float panelY = 0;         // centre of the daily quiz panel in the content
    float rowPitch = 0;
};
Layout layout(float visibleWidth, float visibleHeight, float topBar, int tiles, bool tall);
// Centre of tile i in the scroll content.
void tileCentre(const Layout& l, int i, float& x, float& y);

// "%02d:%02d!" of the time left until the next midnight.
std::string countdownText(int hour, int minute);

// Start delay of each tile of the entry animation (tapped tile first) and the final delay d.
std::vector<float> entryDelays(int tiles, float* finalDelay = nullptr);
constexpr float kEntrySceneDelay = 0.8333f;  // after d, the next scene

enum class TileAction { ShowUnlock, OpenCompleted, Download, Open };
TileAction tileAction(bool locked, int level, bool remote, bool downloaded);

enum class Greeting { SyncOption, DeepLink, UpdateDialog, HintCategory, HintUnlock, PendingAchievement };
Greeting entryGreeting(bool syncOption, bool hasDeepLink, bool canShowUpdate, bool tutorialFirst,
                       bool tutorialUnlock);

enum class BackAction { CloseUnlock, CloseSocial, CloseDownload, Nothing, Exit };
BackAction backAction(bool unlockVisible, bool socialVisible, bool downloadVisible, bool syncBusy);

}  // namespace LobbyRules

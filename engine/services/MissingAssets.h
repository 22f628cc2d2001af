// MissingAssets.h: one log line per missing or unreadable asset, and one message to the player.
#pragma once
#include <string>
#include <vector>

namespace eng {

class MissingAssets {
public:
    // Notes that an asset the game asked for is missing or unreadable ("sprite frame",
    // "sprite sheet", "font", ...). Each name is logged once; the first note of a run also
    // tells the player (at the next frame) that game files are missing. Main thread.
    static void note(const std::string& kind, const std::string& name);
    // What was noted so far, "kind: name", oldest first (tests, automation).
    static std::vector<std::string> noted();
    static void clear();
};

}  // namespace eng

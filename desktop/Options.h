// Options.h: the desktop program's command-line flags.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    std::string script;     // "" = standard input (headless)
    std::string dataDir;    // "" = the default writable folder
    bool hasSeed = false;
    uint32_t seed = 0;
    int width = 640;        // frame size in pixels
    int height = 1136;
    bool sizeGiven = false; // the window's default is smaller than a phone frame
    std::string resources;  // "" = defaultResourceDir()
    bool engineTest = false;  // the engine's test scene instead of the game
    bool realDownloads = false;  // headless: downloads go to the configured server (still recorded)
    bool realSignIn = false;     // headless: log in and out through the server's device flow (still recorded)
    bool fullRedraw = false;  // every frame drawn whole (the reference a partial redraw must equal)
    bool help = false;
    bool version = false;
};

// args excludes the program name. Accepts "--flag VALUE" and "--flag=VALUE". False with a
// message for an unknown flag, a missing or malformed value.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usageText(const std::string& program);
// The compiled-in resource folder when it exists, else <folder of exe>/../resources.
std::string defaultResourceDir(const std::string& exePath);

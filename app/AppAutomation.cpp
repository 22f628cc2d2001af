// AppAutomation.cpp: background and foreground as automation callbacks.
#include "app/AppAutomation.h"

#include "app/AppDelegate.h"
#include "app/MpbGame.h"
#include "app/ScreenClass.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "platform/AutomationBridge.h"

// Lets an automation script drive the application from outside: two callbacks run the background
// and foreground hooks, and one command reports the screen settings in force. The callbacks hold a
// reference to the application, so it must live as long as the bridge can call them; given
// arguments, they answer false and run nothing. The command captures nothing and reads the game,
// director and file singletons afresh at each call, so its reply follows a later change of screen
// class.
void installAppAutomation(AutomationBridge& bridge, AppDelegate& app) {
    bridge.registerCallback("background", [&app](const std::vector<std::string>& args) {
        if (!args.empty()) return false;
        app.applicationDidEnterBackground();
        return true;
    });
    bridge.registerCallback("foreground", [&app](const std::vector<std::string>& args) {
        if (!args.empty()) return false;
        app.applicationWillEnterForeground();
        return true;
    });
}

void installAppCommands(eng::ScriptDriver& driver) {
    driver.registerCommand("screen", [](const eng::CommandLine& c) {
        // The command word itself counts, so a size of 1 means no arguments.
        if (c.size() != 1) return eng::JsonReply::error("usage: screen");
        MpbGame* g = MpbGame::getInstance();
        eng::Director* d = eng::Director::getInstance();
        eng::Size design = d->getVisibleSize();
        BarMetrics bars = barMetrics(g->getScreenType(), g->isTallScreen, design.height);
        auto paths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::JsonReply r;
        r.field("type", int(g->getScreenType()));
        // Built by hand because the value is an array; to_string writes six decimals, so a width
        // of 640 appears as 640.000000.
        r.rawField("design", "[" + std::to_string(design.width) + "," + std::to_string(design.height) + "]");
        r.field("tall", g->isTallScreen);
        // The art folder is the first search path because applyScreenClass() puts it ahead of
        // "common". Dropping one trailing slash makes "art/" and "art" report alike.
        std::string folder = paths.empty() ? std::string() : paths.front();
        if (!folder.empty() && folder.back() == '/') folder.pop_back();
        r.field("folder", folder);
        r.field("scale", double(d->getContentScaleFactor()));
        r.field("hd", g->getHD());
        r.field("topBarHeight", double(bars.topBarHeight));
        return r.str();
    });
}

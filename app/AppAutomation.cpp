// AppAutomation.cpp: background and foreground as automation callbacks.
#include "app/AppAutomation.h"

#include "app/AppDelegate.h"
#include "platform/AutomationBridge.h"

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

// AppAutomation.h: the application's own automation callbacks (background and foreground).
#pragma once

class AppDelegate;
class AutomationBridge;
namespace eng {
class ScriptDriver;
}

// `callback background` and `callback foreground` run the application hooks.
void installAppAutomation(AutomationBridge& bridge, AppDelegate& app);

// `screen`: the screen class start-up chose: {"type","design":[w,h],"tall","folder","scale",
// "hd","topBarHeight"}.
void installAppCommands(eng::ScriptDriver& driver);

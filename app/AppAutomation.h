// AppAutomation.h: the application's own automation callbacks (background and foreground).
#pragma once

class AppDelegate;
class AutomationBridge;

// `callback background` and `callback foreground` run the application hooks.
void installAppAutomation(AutomationBridge& bridge, AppDelegate& app);

// PlatformSetup.h: one call for the program's start: the installation settings and the platform side.
#pragma once

namespace eng {
class ScriptDriver;
}

class AutomationBridge;
class DesktopPlatform;

// Loads GameConfig, then installs the platform side: the recording one headless (its calls
// and callbacks reachable through the driver's `calls` and `callback` commands when a driver
// is given), the desktop one in a window (which then reads the remote configuration).
void installPlatform(bool headless, eng::ScriptDriver* driver = nullptr);

// The desktop side once installed (null headless), e.g. to give it a house-ad presenter.
DesktopPlatform* getDesktopPlatform();
// The automation hooks once installed headless (null otherwise), e.g. to add "background".
AutomationBridge* getAutomationBridge();

// PlatformSetup.cpp: chooses and installs the platform side at start.
#include "platform/PlatformSetup.h"

#include <memory>

#include "app/GameConfig.h"
#include "engine/automation/ScriptDriver.h"
#include "platform/AutomationBridge.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformSide.h"
#include "platform/RecordingPlatform.h"

namespace {
// Prepares the settings and callbacks, then installs either the shared recording side or a desktop
// side held here. setPlatformSide does not take ownership, so these pointers keep the objects
// alive for the rest of the process. Each is created on first need and reused by a later
// installPlatform call.
std::unique_ptr<DesktopPlatform> gDesktop;
std::unique_ptr<AutomationBridge> gBridge;
}  // namespace

void installPlatform(bool headless, eng::ScriptDriver* driver) {
    GameConfig::getInstance().load();
    GameConfig::getInstance().configureHttp();
    installBridgeCallbacks();
    if (headless) {
        setPlatformSide(&RecordingPlatform::shared());
        if (!gBridge) gBridge = std::make_unique<AutomationBridge>(&RecordingPlatform::shared());
        // The driver gets a raw pointer; gBridge is never reset here, so it stays valid.
        if (driver) driver->setHooks(gBridge.get());
        return;
    }
    if (!gDesktop) gDesktop = std::make_unique<DesktopPlatform>();
    setPlatformSide(gDesktop.get());
    gDesktop->fetchRemoteConfig();
    gDesktop->start();
}

DesktopPlatform* getDesktopPlatform() { return gDesktop.get(); }

AutomationBridge* getAutomationBridge() { return gBridge.get(); }

// main.cpp: the desktop program: in a window, or headless driven by automation commands.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/AppAutomation.h"
#include "menus/Credits.h"
#include "app/AppDelegate.h"
#include "app/GameConfig.h"
#include "desktop/GameCommands.h"
#include "desktop/Options.h"
#include "desktop/SignInCommands.h"
#include "desktop/SignInRecorder.h"
#include "desktop/TestScene.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Lifetime.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Window.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "platform/AutomationBridge.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformSide.h"
#include "platform/RecordingPlatform.h"

namespace {

std::string exePath(const char* argv0) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string(argv0);
}

void configure(const Options& o, const std::string& exe) {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    fu->setResourceRoot(o.resources.empty() ? defaultResourceDir(exe) : o.resources);
    if (!o.dataDir.empty()) fu->setWritablePath(o.dataDir);
    if (o.hasSeed) eng::Random::seed(o.seed);
    // The installation settings (server addresses, CA file) before anything goes online.
    GameConfig::getInstance().load();
    GameConfig::getInstance().configureHttp();
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(eng::Size(float(o.width), float(o.height)));
    // 640 design units wide, the height following the frame's shape.
    d->setDesignResolutionSize(640.0f, 640.0f * float(o.height) / float(o.width));
    d->setAnimationInterval(1.0 / 60.0);
}

int runHeadless(const Options& o) {
    eng::Clock::getInstance().setVirtual(true);
    eng::Director* d = eng::Director::getInstance();
    eng::ScriptDriver driver;
    // RENDERER: headless draws into the offscreen software surface, which `shot` saves; the
    // null renderer stands in if SDL cannot make the surface. The surface (12 MB at 1536 x 2048)
    // is made untouched; a helper thread faults its pages in while the splash reads its art, and
    // is joined before the first frame draws.
    std::unique_ptr<eng::OffscreenRenderer> offscreen = eng::OffscreenRenderer::create(o.width, o.height);
    std::thread warming([r = offscreen.get()] {
        if (r) r->touchFrame();
    });
    eng::NullRenderer nullRenderer(eng::Size(float(o.width), float(o.height)));
    auto attachRenderer = [&] {
        if (offscreen) {
            // Only what changed is drawn again; a frame of a small looping animation costs little.
            offscreen->setPartialRedrawEnabled(!o.fullRedraw);
            d->setRenderer(offscreen.get());
            driver.setShotHandler([r = offscreen.get()](const std::string& path) { return r->savePng(path); });
        } else {
            std::fprintf(stderr, "tavora: no offscreen surface; drawing nothing, shot is off\n");
            d->setRenderer(&nullRenderer);
        }
    };
    // The recording platform answers the game's platform calls; `calls` and `callback` reach it.
    // The engine's test scene runs without the game, so it has no platform either. The desktop
    // side does what the test asks to be real: downloads, the sign-in.
    DesktopPlatform desktop;
    SignInRecorder signInRecorder(&desktop);
    RecordingPlatform& recorder = o.realSignIn ? signInRecorder : RecordingPlatform::shared();
    if (o.realSignIn) setPlatformSide(&recorder);
    AutomationBridge bridge(&recorder);
    if (o.realDownloads) recorder.setDownloadForwarder(&desktop);
    AppDelegate app;
    // Before the launch: the splash's sheets are resampled to the scale of the renderer's frame
    // as they load, and without a renderer they would stay at the art's own size.
    attachRenderer();
    if (o.engineTest) {
        d->runWithScene(EngineTestScene::create());
    } else {
        driver.setHooks(&bridge);
        installAppAutomation(bridge, app);
        installGameCommands(driver);
        installSignInCommands(driver, o.realSignIn ? &desktop : nullptr);
        app.applicationDidFinishLaunching();
        if (o.realSignIn) desktop.resumeKeptLogin();
    }
    // TAVORA_FRAME_LOG=FILE: every frame's duration (ms), one a line, for frame-time figures.
    std::vector<double> frameTimes;
    const char* frameLog = std::getenv("TAVORA_FRAME_LOG");
    if (frameLog) driver.setFrameTimeLog(&frameTimes);
    // The first frame puts the scene on stage, so the first command already sees it.
    warming.join();
    driver.stepFrame();
    int status = 0;
    if (o.script.empty()) {
        driver.run(std::cin, std::cout);
    } else {
        std::ifstream in(o.script);
        if (in) {
            driver.run(in, std::cout);
        } else {
            std::fprintf(stderr, "tavora: cannot read script %s\n", o.script.c_str());
            status = 2;
        }
    }
    if (frameLog) {
        std::ofstream out(frameLog);
        for (double ms : frameTimes) out << ms << "\n";
    }
    recorder.setDownloadForwarder(nullptr);
    setPlatformSide(nullptr);
    // Workers stop and join before the services and queues they use go away.
    eng::Lifetime::shutdown();
    d->setRenderer(nullptr);
    return status;
}

int runWindowed(const Options& o) {
    // WINDOW: the window owns the renderer and turns mouse, touch and keys into input.
    eng::Window window;
    eng::WindowConfig config;
    config.width = o.width;
    config.height = o.height;
    config.fitToDisplay = !o.sizeGiven;
    config.partialRedraw = !o.fullRedraw;
    if (!window.open(config)) {
        std::fprintf(stderr, "tavora: cannot open a window (%s); try --headless\n", window.getError().c_str());
        return 1;
    }
    eng::Director* d = eng::Director::getInstance();
    DesktopPlatform platform;
    setPlatformSide(&platform);
    // The consent answer (asked when none is kept) and the update check.
    platform.start();
    AppDelegate app;
    window.onMinimise = [&app] { app.applicationDidEnterBackground(); };
    window.onRestore = [&app] { app.applicationWillEnterForeground(); };
    if (o.engineTest)
        d->runWithScene(EngineTestScene::create());
    else
        app.applicationDidFinishLaunching();
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!d->hasEnded() && window.pollEvents()) {
        d->mainLoop();
        auto interval = std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(d->getAnimationInterval()));
        next += interval;
        auto now = clock::now();
        if (next < now - interval) next = now;  // fell behind: do not try to catch up
        std::this_thread::sleep_until(next);
    }
    // Closing the window is the last the game hears of this session: it saves exactly as going
    // to the background does (a minimised window already has).
    if (!o.engineTest && !app.isInBackground()) app.applicationDidEnterBackground();
    // Workers stop and join before the services and queues they use go away.
    eng::Lifetime::shutdown();
    d->setRenderer(nullptr);
    setPlatformSide(nullptr);
    window.close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything allocates: blocks from 128 KB up (decoded sheets, surfaces, files) are
    // mappings of their own, so a freed one leaves the process at once; left alone, malloc
    // raises that limit after the first such frees and keeps tens of MB of freed sheets.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Options o;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!parseOptions(args, o, error)) {
        std::fprintf(stderr, "tavora: %s\n%s", error.c_str(), usageText("tavora").c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(usageText("tavora").c_str(), stdout);
        std::fputs(("\n" + creditsText()).c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("tavora %s\n", TAVORA_VERSION);
        return 0;
    }
    configure(o, exePath(argv[0]));
    // Every platform side answers through the bridge's callbacks.
    installBridgeCallbacks();
    return o.headless ? runHeadless(o) : runWindowed(o);
}

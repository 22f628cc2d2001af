// main.cpp: the desktop program: in a window, or headless driven by automation commands.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "desktop/Options.h"
#include "desktop/TestScene.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"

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
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(eng::Size(float(o.width), float(o.height)));
    // 640 design units wide, the height following the frame's shape.
    d->setDesignResolutionSize(640.0f, 640.0f * float(o.height) / float(o.width));
    d->setAnimationInterval(1.0 / 60.0);
}

int runHeadless(const Options& o) {
    eng::Clock::getInstance().setVirtual(true);
    eng::Director* d = eng::Director::getInstance();
    // RENDERER: headless draws with the null renderer for now. The offscreen renderer goes
    // here (and its PNG writer into driver.setShotHandler) when the rendering layer has it.
    eng::NullRenderer renderer(eng::Size(float(o.width), float(o.height)));
    d->setRenderer(&renderer);
    d->runWithScene(EngineTestScene::create());
    eng::ScriptDriver driver;
    // The first frame puts the scene on stage, so the first command already sees it.
    driver.stepFrame();
    if (o.script.empty()) {
        driver.run(std::cin, std::cout);
    } else {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "tavora: cannot read script %s\n", o.script.c_str());
            return 2;
        }
        driver.run(in, std::cout);
    }
    eng::SettingsStore::destroyInstance();
    d->setRenderer(nullptr);
    return 0;
}

int runWindowed(const Options& o) {
    // WINDOW: the windowed mode opens eng::Window here and runs the director on the real
    // clock until the window closes. Until the rendering layer provides the window class:
    std::fprintf(stderr, "tavora: the window is not available in this build yet; try --headless\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!parseOptions(args, o, error)) {
        std::fprintf(stderr, "tavora: %s\n%s", error.c_str(), usageText("tavora").c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(usageText("tavora").c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("tavora %s\n", TAVORA_VERSION);
        return 0;
    }
    configure(o, exePath(argv[0]));
    return o.headless ? runHeadless(o) : runWindowed(o);
}

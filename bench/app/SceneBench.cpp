// SceneBench.cpp: the game's own scenes, driven headless by automation commands as a player
// would, frame by frame: each frame the engine runs (update and draw on the offscreen software
// backend) beside the very SDL calls that frame issued, replayed raw on the same renderer and
// textures right after it. Scenes: splash to lobby (its first lobby frame), the first-run
// lobby, lobby scroll, grid fly-in, question entry, typing an answer and level completion.
//
// One frame size a process: without --size the program runs itself once for 640x1136 and once
// for 1536x2048. Counters a scene: frames drawn, the engine's mean / p99 / max milliseconds a
// frame, the raw replay's mean, their ratio, the share of the 1.67 ms goal (10 % of a 60 Hz
// frame) and the frames over 1.67 and over 16.7 ms. A command's own work outside frames (the
// level load and grid build of open-level) counts into the frame after it, where a tap would
// have paid it.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "app/AppAutomation.h"
#include "app/AppDelegate.h"
#include "app/GameConfig.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "desktop/GameCommands.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Random.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/services/FileUtils.h"
#include "menus/LobbyScene.h"
#include "platform/AutomationBridge.h"
#include "platform/RecordingPlatform.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 1000.0 / 60 * 0.1;
constexpr double kFrameMs = 1000.0 / 60;

struct FrameTime {
    double engineMs = 0;
    double rawMs = 0;
    bool drew = false;
};

// The running game and the per-frame replay.
struct Game {
    std::unique_ptr<eng::OffscreenRenderer> renderer;
    std::unique_ptr<AutomationBridge> bridge;
    std::unique_ptr<AppDelegate> app;
    eng::ScriptDriver driver;
    std::vector<eng::SdlCall> calls;
    std::vector<FrameTime>* sink = nullptr;  // frames of the scene being measured
    double carryMs = 0;                      // command work outside frames, for the next frame
    std::string size;
    double firstLobbyFrameMs = -1;           // the first frame that drew the lobby
    double inFramesMs = 0;                   // frames and their replays, so far

    bool start(int w, int h, const std::string& dataDir) {
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setResourceRoot(TAVORA_RESOURCE_DIR);
        fu->setWritablePath(dataDir);
        eng::Random::seed(7);
        GameConfig::getInstance().load();
        eng::Director* d = eng::Director::getInstance();
        d->setFrameSize(eng::Size(float(w), float(h)));
        d->setDesignResolutionSize(640.0f, 640.0f * float(h) / float(w));
        d->setAnimationInterval(1.0 / 60.0);
        eng::Clock::getInstance().setVirtual(true);
        renderer = eng::OffscreenRenderer::create(w, h);
        if (!renderer) return false;
        // As the game draws: a frame again only where it changed (TAVORA_BENCH_FULL_REDRAW=1: whole).
        renderer->setPartialRedrawEnabled(std::getenv("TAVORA_BENCH_FULL_REDRAW") == nullptr);
        d->setRenderer(renderer.get());
        bridge = std::make_unique<AutomationBridge>(&RecordingPlatform::shared());
        app = std::make_unique<AppDelegate>();
        driver.setHooks(bridge.get());
        installAppAutomation(*bridge, *app);
        installGameCommands(driver);
        app->applicationDidFinishLaunching();
        renderer->setCallLog(&calls);
        driver.setFrameObserver([this](double ms) { afterFrame(ms); });
        return true;
    }

    void stop() {
        driver.setFrameObserver(nullptr);
        renderer->setCallLog(nullptr);
        eng::Lifetime::shutdown();
        eng::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
    }

    // The frame just run, again as bare SDL calls on the same renderer and textures.
    void afterFrame(double ms) {
        auto start = Clock::now();
        FrameTime f;
        f.engineMs = ms + carryMs;
        carryMs = 0;
        f.drew = !calls.empty();
        // SCENE_BENCH_ENGINE_ONLY=1 skips the replay, so a profile shows the engine's frames alone.
        static const bool engineOnly = std::getenv("SCENE_BENCH_ENGINE_ONLY") != nullptr;
        if (f.drew && !engineOnly) {
            SDL_Renderer* r = renderer->sdl();
            auto t0 = Clock::now();
            eng::replaySdlCalls(r, calls);
            SDL_RenderSetClipRect(r, nullptr);
            SDL_RenderFlush(r);
            f.rawMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        calls.clear();
        if (sink) sink->push_back(f);
        if (firstLobbyFrameMs < 0 && f.drew && lobbyRunning()) firstLobbyFrameMs = f.engineMs;
        inFramesMs += ms + std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    static bool lobbyRunning() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && dynamic_cast<LobbyScene*>(s->getChildByTag(TvrLayer::kLayerTag)) != nullptr;
    }

    // Runs a command; the part of its time no frame accounts for goes to the next frame.
    // (settle's real-time waits for workers are no frame's work: carry false.)
    rapidjson::Document run(const std::string& line, bool carry = true) {
        const double framesBefore = inFramesMs;
        auto t0 = Clock::now();
        std::string answer = driver.execute(line);
        double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const double outside = std::max(0.0, total - (inFramesMs - framesBefore));
        if (sink && carry) carryMs += outside;
        if (std::getenv("SCENE_BENCH_TRACE"))
            std::fprintf(stderr, "%8.2f ms (%6.2f outside frames) %s\n", total, outside, line.c_str());
        rapidjson::Document doc;
        doc.Parse(answer.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ok") || !doc["ok"].GetBool())
            std::fprintf(stderr, "scene_bench: '%s' answered %s\n", line.c_str(), answer.c_str());
        return doc;
    }
    void untimed(const std::string& line) {
        std::vector<FrameTime>* s = sink;
        sink = nullptr;
        run(line);
        sink = s;
        carryMs = 0;
    }
};

Game* gGame = nullptr;
std::vector<FrameTime> gSplash;  // the start: splash to a settled lobby

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p / 100 * double(v.size())))];
}

void report(benchmark::State& state, const std::vector<FrameTime>& frames) {
    std::vector<double> engine;
    double engineSum = 0, rawSum = 0;
    int overGoal = 0, overFrame = 0;
    for (const FrameTime& f : frames) {
        if (!f.drew && f.engineMs < kGoalMs) continue;  // an unchanged frame that cost nothing
        engine.push_back(f.engineMs);
        engineSum += f.engineMs;
        rawSum += f.rawMs;
        overGoal += f.engineMs > kGoalMs;
        overFrame += f.engineMs > kFrameMs;
    }
    // SCENE_BENCH_FRAMES=1 lists every frame, to see which ones a mean hides.
    if (std::getenv("SCENE_BENCH_FRAMES"))
        for (const FrameTime& f : frames)
            std::fprintf(stderr, "frame engine %.3f raw %.3f%s\n", f.engineMs, f.rawMs, f.drew ? "" : " (nothing drawn)");
    double n = engine.empty() ? 1 : double(engine.size());
    state.counters["frames"] = double(engine.size());
    state.counters["engine_ms"] = engineSum / n;
    state.counters["engine_p99_ms"] = percentile(engine, 99);
    state.counters["engine_max_ms"] = engine.empty() ? 0 : *std::max_element(engine.begin(), engine.end());
    state.counters["raw_ms"] = rawSum / n;
    state.counters["ratio"] = rawSum > 0 ? engineSum / rawSum : 0;
    state.counters["goal_share"] = engineSum / n / kGoalMs;
    state.counters["over_1.67ms"] = overGoal;
    state.counters["over_16.7ms"] = overFrame;
    state.SetLabel(gGame->size);
}

// A scene: untimed set-up commands, then the measured ones; every iteration starts afresh.
struct Scene {
    std::vector<std::string> setUp;
    std::vector<std::string> measured;
};

void runScene(benchmark::State& state, const std::function<Scene()>& make) {
    std::vector<FrameTime> all;
    uint64_t shifted = 0;
    for (auto _ : state) {
        Scene s = make();
        for (const auto& c : s.setUp) gGame->untimed(c);
        std::vector<FrameTime> frames;
        gGame->sink = &frames;
        const uint64_t shiftedBefore = gGame->renderer->stats().shiftedFrames;
        // SCENE_BENCH_REPEAT=N runs the measured commands N times, so a profile is mostly them.
        static const int repeat = std::getenv("SCENE_BENCH_REPEAT") ? std::max(1, std::atoi(std::getenv("SCENE_BENCH_REPEAT"))) : 1;
        for (int k = 0; k < repeat; ++k)
            for (const auto& c : s.measured) gGame->run(c);
        gGame->sink = nullptr;
        shifted += gGame->renderer->stats().shiftedFrames - shiftedBefore;
        double ms = 0;
        for (const FrameTime& f : frames) ms += f.engineMs;
        state.SetIterationTime(ms / 1000);
        all.insert(all.end(), frames.begin(), frames.end());
    }
    report(state, all);
    // Scrolled frames made by moving the last frame's pixels.
    state.counters["shifted"] = double(shifted);
}

// Swipe from the first to the last cell of a word of the running grid.
std::string swipeWord(int word) {
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    auto [row, column] = ph->getStartingPos(word);
    int n = ph->getWordSize(word);
    bool across = ph->getOrientation(word) == WORD_ORIENTATION_ACROSS;
    auto centre = [](int r, int c) {
        rapidjson::Document d = gGame->run("cell " + std::to_string(r) + " " + std::to_string(c));
        return std::make_pair(d["x"].GetDouble(), d["y"].GetDouble());
    };
    auto a = centre(row, column);
    auto b = across ? centre(row, column + n - 1) : centre(row + n - 1, column);
    char line[160];
    std::snprintf(line, sizeof line, "swipe %g %g %g %g %d", a.first, a.second, b.first, b.second, 12 * std::max(1, n - 1));
    return line;
}

std::vector<std::string> typeWord(int word, const char* pause) {
    std::vector<std::string> keys;
    for (char ch : PuzzleHelper::getInstance()->getWord(word)) {
        keys.push_back(std::string("key ") + char(std::tolower(static_cast<unsigned char>(ch))));
        keys.push_back(std::string("step ") + pause);
    }
    return keys;
}

// Opens level 0 of a category with every word but the last solved (or none), past its fly-in.
void openLevel(const char* category, bool allButLast) {
    // A player past the first-run hints, whichever scene ran before.
    gGame->untimed("set tutorial-hint-shown bool true");
    gGame->untimed(std::string("open-level ") + category + " 0");
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    int words = ph->getTotalWords();
    std::vector<bool> solved(size_t(std::max(0, words)), allButLast);
    if (!solved.empty()) solved.back() = false;
    if (allButLast) ph->saveProgress(ph->getLevel(), solved, std::vector<bool>(solved.size(), false));
    else ph->setProgressSaved(ph->getLevel(), false);
    gGame->untimed(std::string("open-level ") + category + " 0");
    gGame->untimed("step 3");
}

const char* kCategory = "animals";

void BM_SplashToLobby(benchmark::State& state) {
    for (auto _ : state) {
        double ms = 0;
        for (const FrameTime& f : gSplash) ms += f.engineMs;
        state.SetIterationTime(ms / 1000);
    }
    report(state, gSplash);
    // The first frame the lobby drew: sheets and labels it meets for the first time.
    state.counters["first_lobby_frame_ms"] = gGame->firstLobbyFrameMs;
}

void BM_FirstRunLobby(benchmark::State& state) {
    runScene(state, [] { return Scene{{}, {"lobby", "step 3"}}; });
}

void BM_LobbyScroll(benchmark::State& state) {
    runScene(state, [] {
        MpbGame::getInstance()->setTutorialNeeded(TUTORIAL_TIME_FIRST, false);
        MpbGame::getInstance()->setTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY, false);
        return Scene{{"lobby", "step 2"},
                     {"swipe 320 700 320 300 20", "step 1.5", "swipe 320 300 320 800 20", "step 1.5"}};
    });
}

void BM_GridFlyIn(benchmark::State& state) {
    runScene(state, [] {
        gGame->untimed("set tutorial-hint-shown bool true");
        gGame->untimed("lobby");
        gGame->untimed("step 1");
        PuzzleHelper::getInstance()->setCategory(kCategory);
        PuzzleHelper::getInstance()->setProgressSaved(0, false);
        return Scene{{}, {std::string("open-level ") + kCategory + " 0", "step 3"}};
    });
}

void BM_QuestionEntry(benchmark::State& state) {
    runScene(state, [] {
        openLevel(kCategory, false);
        return Scene{{}, {swipeWord(0), "step 1.5"}};
    });
}

void BM_Typing(benchmark::State& state) {
    runScene(state, [] {
        openLevel(kCategory, false);
        gGame->untimed(swipeWord(0));
        gGame->untimed("step 1.5");
        Scene s{{}, typeWord(0, "0.25")};
        s.measured.push_back("step 2");
        return s;
    });
}

void BM_Completion(benchmark::State& state) {
    runScene(state, [] {
        openLevel(kCategory, true);
        int last = PuzzleHelper::getInstance()->getTotalWords() - 1;
        gGame->untimed(swipeWord(last));
        gGame->untimed("step 1.5");
        Scene s{{}, typeWord(last, "0.25")};
        s.measured.push_back("step 6");
        return s;
    });
}

void registerAll() {
    auto add = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_SplashToLobby", BM_SplashToLobby, 1);
    // The first-run overlays hold while no level was played: these come first.
    add("BM_FirstRunLobby", BM_FirstRunLobby, 3);
    add("BM_LobbyScroll", BM_LobbyScroll, 3);
    add("BM_GridFlyIn", BM_GridFlyIn, 3);
    add("BM_QuestionEntry", BM_QuestionEntry, 3);
    add("BM_Typing", BM_Typing, 3);
    add("BM_Completion", BM_Completion, 3);
}

// Without --size: this program again for each frame size, one after the other.
int runEachSize(int argc, char** argv) {
    int failed = 0;
    for (const char* size : {"640x1136", "1536x2048"}) {
        std::vector<char*> args{argv[0], const_cast<char*>("--size"), const_cast<char*>(size)};
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0) return 1;
        int status = 0;
        waitpid(pid, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string size;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) size = argv[++i];
        else rest.push_back(argv[i]);
    }
    if (size.empty()) return runEachSize(argc, argv);
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "scene_bench: --size WxH\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char tmpl[] = "/tmp/tavora-scene-bench-XXXXXX";
    const char* data = mkdtemp(tmpl);
    if (!data) return 1;
    Game game;
    game.size = size;
    gGame = &game;
    if (!game.start(w, h, data)) {
        std::fprintf(stderr, "scene_bench: no offscreen renderer\n");
        return 1;
    }
    // The start, as a player sees it: the splash, then the first-run lobby settling.
    game.sink = &gSplash;
    game.driver.stepFrame();
    game.run("settle", false);
    game.run("step 3.5");
    game.run("step 4");
    game.sink = nullptr;

    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game.stop();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}

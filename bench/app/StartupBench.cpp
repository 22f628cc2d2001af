// StartupBench.cpp: runs the game as a child process. Start to first frame: from the spawn to
// the answer of the first command of a headless run (the first frame is drawn before any
// command is read), against spawning the same program for `--version` (libraries loaded, no
// game). Peak RSS: the child's maximum resident set after reaching the lobby, headless (goal
// <= 64 MB) and in the real window under Xvfb (goal <= 100 MB at w1600; skipped without Xvfb),
// beside the bare program's. TAVORA_BENCH_EXE=PATH measures another build of the program.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The program measured: this build's, or another build's (TAVORA_BENCH_EXE) for a comparison.
const char* exe() {
    static const char* path = [] {
        const char* e = std::getenv("TAVORA_BENCH_EXE");
        return e && *e ? e : TAVORA_EXE;
    }();
    return path;
}

struct Child {
    double firstAnswerMs = 0;
    double maxRssMb = 0;
    bool ok = false;
};

// Spawns tavora with args, writes `input` to it, and waits for the first answer line and exit.
Child run(const std::vector<std::string>& args, const std::string& input) {
    Child c;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return c;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv{const_cast<char*>(exe())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    if (rc != 0) return c;
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    char ch;
    bool first = true;
    while (read(out[0], &ch, 1) == 1) {
        if (first && ch == '\n') {
            c.firstAnswerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            first = false;
        }
    }
    if (first) c.firstAnswerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    close(out[0]);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    c.maxRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return c;
}

std::string dataDir() {
    static std::string d = [] {
        char tmpl[] = "/tmp/tavora-bench-XXXXXX";
        const char* p = mkdtemp(tmpl);
        return std::string(p ? p : "/tmp");
    }();
    return d;
}

const char* kSizes[] = {"640x1136", "1536x2048"};

void BM_BareProgramStart(benchmark::State& state) {
    double ms = 0;
    for (auto _ : state) ms += run({"--version"}, "").firstAnswerMs;
    state.counters["start_ms"] = ms / static_cast<double>(state.iterations());
}

// The first answer comes after the first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    const char* size = kSizes[state.range(0)];
    double ms = 0;
    for (auto _ : state) {
        Child c = run({"--headless", "--size", size, "--data-dir", dataDir()}, "scene\nquit\n");
        if (!c.ok) state.SkipWithError("tavora failed");
        ms += c.firstAnswerMs;
    }
    state.counters["first_frame_ms"] = ms / static_cast<double>(state.iterations());
    state.SetLabel(size);
}

// Splash, first-run lobby, a few seconds on it.
void BM_PeakRssAtLobby(benchmark::State& state) {
    const char* size = kSizes[state.range(0)];
    double mb = 0, bare = 0;
    for (auto _ : state) {
        Child c = run({"--headless", "--size", size, "--data-dir", dataDir()}, "settle\nstep 3.5\nstep 4\nquit\n");
        if (!c.ok) state.SkipWithError("tavora failed");
        mb = std::max(mb, c.maxRssMb);
        bare = std::max(bare, run({"--version"}, "").maxRssMb);
    }
    state.counters["peak_rss_mb"] = mb;
    state.counters["bare_program_rss_mb"] = bare;
    state.counters["goal_mb"] = 64;
    state.SetLabel(size);
}

// An X server of our own for the window runs (Xvfb picks a free display and names it).
struct Xvfb {
    pid_t pid = 0;
    std::string display;
    Xvfb() {
        const char* exe = "/usr/bin/Xvfb";
        if (access(exe, X_OK) != 0) return;
        int fd[2];
        if (pipe(fd) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The read end first: it may be descriptor 3 itself.
        posix_spawn_file_actions_addclose(&fa, fd[0]);
        posix_spawn_file_actions_adddup2(&fa, fd[1], 3);
        const char* argv[] = {exe, "-displayfd", "3", "-screen", "0", "1600x2100x24", "-nolisten", "tcp", nullptr};
        int rc = posix_spawn(&pid, exe, &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fd[1]);
        char buf[16] = {};
        ssize_t n = rc == 0 ? read(fd[0], buf, sizeof buf - 1) : -1;
        close(fd[0]);
        if (n > 0) display = ":" + std::string(buf, size_t(n - (buf[n - 1] == '\n')));
        else stop();
    }
    ~Xvfb() { stop(); }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
};

// The windowed game for `seconds` on the real clock, then asked to close (SDL turns SIGTERM
// into a quit): its peak resident set.
double windowPeakMb(const std::string& display, const char* size, double seconds) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string dir = dataDir() + "-window-" + size;
    const char* argv[] = {exe(), "--size", size, "--data-dir", dir.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Splash (3 s), the first-run lobby and a few seconds on it, in the window.
void BM_PeakRssInWindow(benchmark::State& state) {
    static Xvfb x;
    if (x.display.empty()) {
        state.SkipWithError("no Xvfb");
        for (auto _ : state) {
        }
        return;
    }
    const char* size = kSizes[state.range(0)];
    double mb = 0;
    for (auto _ : state) mb = std::max(mb, windowPeakMb(x.display, size, 9.0));
    state.counters["peak_rss_mb"] = mb;
    state.counters["bare_program_rss_mb"] = run({"--version"}, "").maxRssMb;
    state.counters["goal_mb"] = 100;
    state.SetLabel(size);
}

BENCHMARK(BM_BareProgramStart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PeakRssAtLobby)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakRssInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

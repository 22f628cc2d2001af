// LevelLoadBench.cpp: loading a packaged level file against a bare read of the same bytes, in
// the same run. The game's load looks the name up through the search paths it plays with
// (w800, then common) and asks the level cache, which hands back the parsed file after a stat
// while the file is unchanged; the cold load reads, unscrambles and parses in situ (what the
// cache pays once a category). The bare read is open, fstat, read and close of the full path
// into a buffer kept between reads. Counters: microseconds a load (goal <= 20) and the load
// over the bare read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "content/LevelCache.h"
#include "content/LevelFile.h"
#include "engine/services/FileUtils.h"

namespace {

const char* kLevelFile = "puzzles/en_animals.json";

std::string fullPath() {
    static std::string path = [] {
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setResourceRoot(TAVORA_RESOURCES);
        fu->setSearchPaths({"w800", "common"});
        return fu->fullPathForFilename(kLevelFile);
    }();
    return path;
}

// The floor: the file's bytes into memory, nothing else.
size_t bareRead(const std::string& path, std::vector<char>& buf) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    size_t got = 0;
    if (::fstat(fd, &st) == 0) {
        buf.resize(size_t(st.st_size));
        while (got < buf.size()) {
            ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
    }
    ::close(fd);
    return got;
}

// What the game does when a level of a category opens.
std::shared_ptr<const content::LevelText> gameLoad() {
    return content::LevelCache::shared().load(eng::FileUtils::getInstance()->fullPathForFilename(kLevelFile));
}

void BM_BareRead(benchmark::State& state) {
    const std::string path = fullPath();
    std::vector<char> buf;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = bareRead(path, buf);
        benchmark::DoNotOptimize(buf.data());
    }
    if (bytes == 0) state.SkipWithError("no level file");
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_LevelLoadCold(benchmark::State& state) {
    const std::string path = fullPath();
    for (auto _ : state) {
        content::LevelText levels;
        if (!content::readLevelText(path, levels)) state.SkipWithError("no level file");
        benchmark::DoNotOptimize(levels.doc.Size());
    }
}

void BM_LevelLoad(benchmark::State& state) {
    fullPath();
    for (auto _ : state) {
        auto levels = gameLoad();
        if (!levels) state.SkipWithError("no level file");
        benchmark::DoNotOptimize(levels->doc.Size());
    }
}

// All three in one loop, so the ratios compare like with like.
void BM_LevelLoadOverBareRead(benchmark::State& state) {
    const std::string path = fullPath();
    using Clock = std::chrono::steady_clock;
    std::vector<char> buf;
    double loadS = 0, coldS = 0, readS = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto levels = gameLoad();
        benchmark::DoNotOptimize(levels->doc.Size());
        auto t1 = Clock::now();
        {
            content::LevelText cold;
            content::readLevelText(path, cold);
            benchmark::DoNotOptimize(cold.doc.Size());
        }
        auto t2 = Clock::now();
        bareRead(path, buf);
        benchmark::DoNotOptimize(buf.data());
        auto t3 = Clock::now();
        loadS += std::chrono::duration<double>(t1 - t0).count();
        coldS += std::chrono::duration<double>(t2 - t1).count();
        readS += std::chrono::duration<double>(t3 - t2).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["load_us"] = loadS / n * 1e6;
    state.counters["cold_load_us"] = coldS / n * 1e6;
    state.counters["read_us"] = readS / n * 1e6;
    state.counters["ratio"] = readS > 0 ? loadS / readS : 0;
    state.counters["cold_ratio"] = readS > 0 ? coldS / readS : 0;
    state.counters["goal_us"] = 20;
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoadCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoadOverBareRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

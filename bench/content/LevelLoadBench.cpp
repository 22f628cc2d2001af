// LevelLoadBench.cpp: loading a packaged level file (read, unscramble in place, parse) against
// a bare read of the same bytes, in the same run. Counters: microseconds a load (goal <= 20)
// and the load over the bare read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "content/LevelFile.h"
#include "engine/services/FileUtils.h"

namespace {

const char* kLevelFile = "puzzles/en_animals.json";

void setUp() {
    static bool done = false;
    if (done) return;
    eng::FileUtils::getInstance()->setResourceRoot(std::string(TAVORA_RESOURCES) + "/common");
    done = true;
}

void BM_BareRead(benchmark::State& state) {
    setUp();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = eng::FileUtils::getInstance()->getDataFromFile(kLevelFile);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_LevelLoad(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        rapidjson::Document doc;
        if (!content::readLevelFile(kLevelFile, doc)) state.SkipWithError("no level file");
        benchmark::DoNotOptimize(doc.Size());
    }
}

// Both in one loop, so the ratio compares like with like.
void BM_LevelLoadOverBareRead(benchmark::State& state) {
    setUp();
    using Clock = std::chrono::steady_clock;
    double loadS = 0, readS = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rapidjson::Document doc;
        content::readLevelFile(kLevelFile, doc);
        benchmark::DoNotOptimize(doc.Size());
        auto t1 = Clock::now();
        auto data = eng::FileUtils::getInstance()->getDataFromFile(kLevelFile);
        benchmark::DoNotOptimize(data.data());
        auto t2 = Clock::now();
        loadS += std::chrono::duration<double>(t1 - t0).count();
        readS += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["load_us"] = loadS / n * 1e6;
    state.counters["read_us"] = readS / n * 1e6;
    state.counters["ratio"] = readS > 0 ? loadS / readS : 0;
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoadOverBareRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

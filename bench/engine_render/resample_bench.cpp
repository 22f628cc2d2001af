// resample_bench.cpp: an art sheet resampled to a frame's scale, as it is at load (the splash
// sheet waits for it before the first frame; the game sheets on the loading worker), beside its
// decoding and a plain copy of the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <string>

#include "engine/render/Resample.h"
#include "engine/render/Texture2D.h"

namespace {

SDL_Surface* sheet(const char* name) {
    static std::string root = TAVORA_RESOURCE_DIR;
    return eng::Texture2D::decodeFile(root + "/" + name);
}

// Arg: which sheet; scale 0.96 (w1600 art on a 1536-wide frame) or 0.8 (w800 on 640).
struct Case {
    const char* file;
    float scale;
};
const Case kCases[] = {{"w1600/splash.png", 0.96f}, {"w800/splash.png", 0.8f}, {"w1600/game-0.png", 0.96f}};

void BM_ResampleSheet(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    SDL_Surface* src = sheet(c.file);
    if (!src) {
        state.SkipWithError("no art");
        return;
    }
    const int w = eng::resampledLength(src->w, c.scale), h = eng::resampledLength(src->h, c.scale);
    for (auto _ : state) {
        SDL_Surface* out = eng::resampleArea(src, w, h);
        benchmark::DoNotOptimize(out);
        SDL_FreeSurface(out);
    }
    state.counters["ns_per_px"] = benchmark::Counter(static_cast<double>(w) * h * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(c.file);
    SDL_FreeSurface(src);
}

// The file decoded, for scale: what the resampling adds to a sheet's load.
void BM_DecodeSheet(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    const std::string path = std::string(TAVORA_RESOURCE_DIR) + "/" + c.file;
    for (auto _ : state) {
        SDL_Surface* s = eng::Texture2D::decodeFile(path);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    state.SetLabel(c.file);
}

// The same pixels copied once: the floor any resampling pays.
void BM_CopySheet(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    SDL_Surface* src = sheet(c.file);
    if (!src) {
        state.SkipWithError("no art");
        return;
    }
    for (auto _ : state) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_ARGB8888);
        std::memcpy(out->pixels, src->pixels, static_cast<size_t>(src->pitch) * src->h);
        benchmark::DoNotOptimize(out);
        SDL_FreeSurface(out);
    }
    state.SetLabel(c.file);
    SDL_FreeSurface(src);
}

}  // namespace

BENCHMARK(BM_ResampleSheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // as the program sets it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// soft_blit_bench.cpp: the compositor's copies and fills against SDL's software renderer doing
// the same call on the same pixels (a 512 x 512 sprite whose alpha comes in runs of clear,
// opaque and partial pixels, like the game's art, onto a frame of random pixels).
// and the scaled, faded copy a bake makes, and faded copies blended straight onto the frame.
// Arg: 0 SDL, 1 SoftBlit (AVX2 where present), 2 SoftBlit kept to SSE2.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/render/SoftBlit.h"

namespace {

constexpr int kFrame = 1024, kSprite = 512;

// ScaleFade: the sprite drawn at 0.9 of its size, faded, unblended (a bake of a flying tile).
// FadeOnto: faded and blended onto the frame 1:1 (a tile fading in from the bake of its size);
// ScaleFadeOnto: the same at 0.9 of its size (a tile fading in without one).
enum class Op { CopyOpaque, CopyBlend, FillBlend, ScaleFade, FadeOnto, ScaleFadeOnto };
constexpr int kScaled = kSprite * 9 / 10;

struct Setup {
    SDL_Surface* frame = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sprite = nullptr;
    std::vector<uint32_t> pixels;  // the sprite's
    Setup() {
        frame = SDL_CreateRGBSurfaceWithFormat(0, kFrame, kFrame, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(frame);
        sprite = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kSprite, kSprite);
        std::mt19937 rng(3);
        pixels.resize(static_cast<size_t>(kSprite) * kSprite);
        for (size_t i = 0; i < pixels.size();) {
            const size_t run = 4 + rng() % 60;
            const int kind = static_cast<int>(rng() % 3);
            for (size_t k = 0; k < run && i < pixels.size(); ++k, ++i) {
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
                pixels[i] = a << 24 | (rng() & 0xffffff);
            }
        }
        SDL_UpdateTexture(sprite, nullptr, pixels.data(), kSprite * 4);
        auto* px = static_cast<uint32_t*>(frame->pixels);
        for (int i = 0; i < kFrame * kFrame; ++i) px[i] = static_cast<uint32_t>(rng());
    }
    ~Setup() {
        SDL_DestroyTexture(sprite);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(frame);
    }
};

void run(benchmark::State& state, Op op) {
    Setup s;
    const int who = static_cast<int>(state.range(0));
    eng::softblit::limitToSse2(who == 2);
    const SDL_Rect dst{101, 77, kSprite, kSprite};
    uint32_t* at = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.frame->pixels) + dst.y * s.frame->pitch) + dst.x;
    SDL_SetTextureBlendMode(s.sprite, op == Op::CopyOpaque || op == Op::ScaleFade ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const bool faded = op == Op::ScaleFade || op == Op::FadeOnto || op == Op::ScaleFadeOnto;
    if (faded) SDL_SetTextureAlphaMod(s.sprite, 150);
    const bool smaller = op == Op::ScaleFade || op == Op::ScaleFadeOnto;
    const SDL_Rect scaled{dst.x, dst.y, kScaled, kScaled};
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(s.renderer, 40, 90, 200, 140);
    for (auto _ : state) {
        if (who == 0) {
            if (op == Op::FillBlend) SDL_RenderFillRect(s.renderer, &dst);
            else if (smaller) SDL_RenderCopy(s.renderer, s.sprite, nullptr, &scaled);
            else SDL_RenderCopy(s.renderer, s.sprite, nullptr, &dst);
            SDL_RenderFlush(s.renderer);
        } else if (op == Op::CopyOpaque) {
            eng::softblit::copyOpaque(at, s.frame->pitch, s.pixels.data(), kSprite * 4, kSprite, kSprite);
        } else if (op == Op::CopyBlend) {
            eng::softblit::copyBlend(at, s.frame->pitch, s.pixels.data(), kSprite * 4, kSprite, kSprite);
        } else if (op == Op::FadeOnto || op == Op::ScaleFadeOnto) {
            const int side = op == Op::FadeOnto ? kSprite : kScaled;
            eng::softblit::scaleModulatedOnto(at, s.frame->pitch, side, side, 0, 0, side, side, s.pixels.data(), kSprite * 4,
                                              kSprite, kSprite, 255, 255, 255, 150, true);
        } else if (op == Op::ScaleFade) {
            eng::softblit::scaleModulated(at, s.frame->pitch, kScaled, kScaled, s.pixels.data(), kSprite * 4, kSprite, kSprite,
                                          255, 255, 255, 150);
        } else {
            eng::softblit::fillBlend(at, s.frame->pitch, kSprite, kSprite, 40, 90, 200, 140);
        }
        benchmark::DoNotOptimize(s.frame->pixels);
        benchmark::ClobberMemory();
    }
    eng::softblit::limitToSse2(false);
    state.SetLabel(who == 0 ? "sdl" : who == 1 ? (eng::softblit::usesAvx2() ? "softblit avx2" : "softblit sse2") : "softblit sse2");
    state.SetItemsProcessed(state.iterations() * (smaller ? kScaled * kScaled : kSprite * kSprite));
}

void BM_CopyOpaque(benchmark::State& state) { run(state, Op::CopyOpaque); }
void BM_CopyBlend(benchmark::State& state) { run(state, Op::CopyBlend); }
void BM_FillBlend(benchmark::State& state) { run(state, Op::FillBlend); }
void BM_ScaleFade(benchmark::State& state) { run(state, Op::ScaleFade); }
void BM_FadeOnto(benchmark::State& state) { run(state, Op::FadeOnto); }
void BM_ScaleFadeOnto(benchmark::State& state) { run(state, Op::ScaleFadeOnto); }

}  // namespace

BENCHMARK(BM_CopyOpaque)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBlend)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBlend)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleFade)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeOnto)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleFadeOnto)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// render_bench.cpp: one frame of a board scene (80 tiles and 16 keys from one atlas sheet,
// labels, 100 particles) visited and drawn by the offscreen software backend at 640 x 1136,
// against the very SDL calls that frame issued, replayed raw on the same renderer in the same
// run (so both sides do the same pixel work). Counters: engine and raw milliseconds, their
// ratio (goal <= 1.1) and the frame's share of the 16.7 ms budget. A second pair compares a
// clipped scrolling list drawn through the scissor with the same list under a stencil clip.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ScrollView.h"

using namespace eng;

namespace {

constexpr int kW = 640, kH = 1136;
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One atlas sheet like the game's: an opaque tile and a key with transparent rounded corners.
struct Atlas {
    Ptr<Texture2D> sheet;
    Ptr<SpriteFrame> tile, key;
};

Atlas makeAtlas(float csf) {
    int tilePx = static_cast<int>(70 * csf), keyPx = static_cast<int>(64 * csf);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0);
    SDL_Rect tile{2, 2, tilePx, tilePx};
    SDL_FillRect(s, &tile, 0xff303848);
    SDL_Rect body{tile.x + 3, tile.y + 3, tilePx - 6, tilePx - 6};
    SDL_FillRect(s, &body, 0xfff4f1ea);
    SDL_Rect shade{tile.x + 3, tile.y + tilePx - 12, tilePx - 6, 9};
    SDL_FillRect(s, &shade, 0xffc8c8d0);
    SDL_Rect key{tilePx + 6, 2, keyPx, keyPx};
    SDL_FillRect(s, &key, 0xffffd34a);
    auto* px = static_cast<uint32_t*>(s->pixels);
    int pitch = s->pitch / 4, rad = keyPx / 6;
    for (int y = 0; y < rad; ++y)
        for (int x = 0; x < rad; ++x) {
            if ((rad - x) * (rad - x) + (rad - y) * (rad - y) <= rad * rad) continue;
            for (auto [cx, cy] : {std::pair{x, y}, std::pair{keyPx - 1 - x, y}, std::pair{x, keyPx - 1 - y},
                                  std::pair{keyPx - 1 - x, keyPx - 1 - y}})
                px[(key.y + cy) * pitch + key.x + cx] = 0;
        }
    Atlas a;
    a.sheet = Texture2D::createWithSurface(s);
    auto frame = [&](const SDL_Rect& r) {
        Rect rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h));
        Ptr<SpriteFrame> f = SpriteFrame::create(a.sheet.get(), rect, false, {}, rect.size);
        f->setOpaque(a.sheet->isRegionOpaque(rect));
        return f;
    };
    a.tile = frame(tile);
    a.key = frame(key);
    return a;
}

// The board scene; art made at the content scale so it is drawn at csf / 1 of its size.
Ptr<Scene> boardScene(float csf) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(kW, kH));
    d->setDesignResolutionSize(kW, kH);
    d->setContentScaleFactor(csf);
    Random::seed(5);
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({28, 52, 92, 255}).get(), -1);
    Atlas atlas = makeAtlas(csf);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c) {
            auto s = Sprite::createWithSpriteFrame(atlas.tile.get());
            s->setPosition(40 + c * 80.0f, 1060 - r * 72.0f);
            if ((r + c) % 5 == 0) s->setColor({190, 120, 255});  // a selected cell: tinted
            scene->addChild(s.get());
        }
    for (int i = 0; i < 16; ++i) {
        auto k = Sprite::createWithSpriteFrame(atlas.key.get());
        k->setPosition(50 + (i % 8) * 77.0f, 220 - (i / 8) * 80.0f);
        auto label = Label::createWithTTF(std::string(1, static_cast<char>('A' + i)), kFont, 36);
        label->setTextColor({40, 40, 60, 255});
        label->setPosition(k->getContentSize().width / 2, k->getContentSize().height / 2);
        k->addChild(label.get());
        scene->addChild(k.get());
    }
    ParticleConfig pc;
    pc.maxParticles = 100;
    pc.life = 4, pc.lifeVar = 0;
    pc.emissionRate = 100;
    pc.angle = 90, pc.angleVar = 180;
    pc.speed = 60, pc.speedVar = 20;
    pc.startSize = 16, pc.endSize = 8, pc.startSpin = 0, pc.endSpin = 90;
    pc.startColor = {1, 0.8f, 0.3f, 1}, pc.endColor = {1, 0.3f, 0.2f, 0.3f};
    auto ps = ParticleSystem::createWithConfig(pc);
    ps->setPosition(320, 600);
    for (int i = 0; i < 120; ++i) ps->update(1.0f / 60);
    scene->addChild(ps.get());
    return scene;
}

void engineFrame(OffscreenRenderer& r, Scene* scene) {
    Node::beginVisitPass();
    r.beginFrame({0, 0, 0, 255});
    scene->visit(r, AffineTransform(), true);
    r.endFrame();
}

struct Bench {
    std::unique_ptr<OffscreenRenderer> engine;
    Ptr<Scene> scene;
    std::vector<SdlCall> calls;

    explicit Bench(float csf) {
        engine = OffscreenRenderer::create(kW, kH);
        Director::getInstance()->setRenderer(engine.get());
        scene = boardScene(csf);
        // Uploads, label layout and the bakes of tinted copies happen in the first frames
        // only; the frame logged is one the engine draws again unchanged every time.
        for (int i = 0; i < 3; ++i) engineFrame(*engine, scene.get());
        engine->setCallLog(&calls);
        engineFrame(*engine, scene.get());
        engine->setCallLog(nullptr);
    }
    // The same frame as bare SDL calls: the recorded calls (the clear first), flush.
    void rawFrame() {
        SDL_Renderer* r = engine->sdl();
        replaySdlCalls(r, calls);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderFlush(r);
    }
    size_t copies() const {
        size_t n = 0;
        for (const auto& c : calls) n += c.kind == SdlCall::Kind::Copy || c.kind == SdlCall::Kind::Fill;
        return n;
    }
};

using Clock = std::chrono::steady_clock;

void BM_EngineFrame(benchmark::State& state) {
    Bench b(static_cast<float>(state.range(0)) / 100);
    for (auto _ : state) engineFrame(*b.engine, b.scene.get());
    state.counters["calls"] = static_cast<double>(b.calls.size());
    state.counters["fast_quads_per_frame"] =
        static_cast<double>(b.engine->stats().fastQuads) / static_cast<double>(b.engine->stats().framesDrawn);
}

void BM_RawCallsFrame(benchmark::State& state) {
    Bench b(static_cast<float>(state.range(0)) / 100);
    for (auto _ : state) b.rawFrame();
    state.counters["calls"] = static_cast<double>(b.calls.size());
    state.counters["copies"] = static_cast<double>(b.copies());
}

// Both in the same loop, so the ratio compares like with like.
void BM_EngineOverRaw(benchmark::State& state) {
    Bench b(static_cast<float>(state.range(0)) / 100);
    double engineS = 0, rawS = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engineFrame(*b.engine, b.scene.get());
        auto t1 = Clock::now();
        b.rawFrame();
        auto t2 = Clock::now();
        engineS += std::chrono::duration<double>(t1 - t0).count();
        rawS += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineS / n * 1e3;
    state.counters["raw_ms"] = rawS / n * 1e3;
    state.counters["ratio"] = rawS > 0 ? engineS / rawS : 0;
    state.counters["budget_share"] = engineS / n / (1.0 / 60);
}

// A lobby-like list: 12 rows of tiles in a 560 x 800 window, clipped by a scroll view (the
// scissor) or, as the baseline, by a clipping node with a rectangle stencil (offscreen pass).
Ptr<Scene> listScene(bool scissor) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(kW, kH));
    d->setDesignResolutionSize(kW, kH);
    d->setContentScaleFactor(1);
    static Atlas atlas = makeAtlas(1);
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({28, 52, 92, 255}).get(), -1);
    auto content = Node::create();
    for (int r = 0; r < 12; ++r) {
        auto row = LayerColor::create({240, 236, 226, 255}, 540, 110);
        row->setPosition(10, 1300 - r * 120.0f);
        content->addChild(row.get());
        for (int c = 0; c < 6; ++c) {
            auto s = Sprite::createWithSpriteFrame((c % 2 ? atlas.key : atlas.tile).get());
            s->setPosition(60 + c * 88.0f, 1355 - r * 120.0f);
            content->addChild(s.get());
        }
    }
    if (scissor) {
        auto view = ScrollView::create();
        view->setContentSize(Size(560, 800));
        view->setInnerContainerSize(Size(560, 1440));
        view->setPosition(40, 200);
        view->addChild(content.get());
        scene->addChild(view.get());
    } else {
        auto stencil = LayerColor::create({255, 255, 255, 255}, 560, 800);
        stencil->setPosition(40, 200);
        auto clip = ClippingNode::create(stencil.get());
        content->setPosition(40, 200 - 640);
        clip->addChild(content.get());
        scene->addChild(clip.get());
    }
    return scene;
}

// Argument 1: the scroll view's scissor; 0: the same picture through a stencil clip.
void BM_ListClipFrame(benchmark::State& state) {
    auto r = OffscreenRenderer::create(kW, kH);
    Director::getInstance()->setRenderer(r.get());
    Ptr<Scene> scene = listScene(state.range(0) == 1);
    engineFrame(*r, scene.get());
    r->stats() = {};
    for (auto _ : state) engineFrame(*r, scene.get());
    state.counters["offscreen_clips_per_frame"] =
        static_cast<double>(r->stats().clips) / static_cast<double>(r->stats().framesDrawn);
    Director::getInstance()->setRenderer(nullptr);
}
BENCHMARK(BM_ListClipFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: content scale x 100 (100: art at the frame's scale; 125: w800 art on a 640 frame).
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCallsFrame)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOverRaw)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// render_bench.cpp: one frame of a board scene (80 tiles, 16 keys with labels, 100 particles)
// visited and drawn by the offscreen software backend at 640 x 1136, against the same quads
// sent straight to SDL_RenderGeometry in the same run. Counters: engine and raw milliseconds,
// their ratio (goal <= 1.3) and the frame's share of the 16.7 ms budget.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

constexpr int kW = 640, kH = 1136;
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A square tile image of the given pixel size with a border and a shade.
Ptr<Texture2D> tileTexture(int px, uint32_t body) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px, px, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff303848);
    SDL_Rect in{3, 3, px - 6, px - 6};
    SDL_FillRect(s, &in, body);
    SDL_Rect shade{3, px - 12, px - 6, 9};
    SDL_FillRect(s, &shade, 0xffc8c8d0);
    return Texture2D::createWithSurface(s);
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
    auto tile = tileTexture(static_cast<int>(70 * csf), 0xfff4f1ea);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c) {
            auto s = Sprite::createWithTexture(tile.get());
            s->setPosition(40 + c * 80.0f, 1060 - r * 72.0f);
            if ((r + c) % 5 == 0) s->setColor({190, 120, 255});  // a selected cell: tinted
            scene->addChild(s.get());
        }
    auto key = tileTexture(static_cast<int>(64 * csf), 0xffffd34a);
    for (int i = 0; i < 16; ++i) {
        auto k = Sprite::createWithTexture(key.get());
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

// Records what a frame draws, in SDL pixel space, for the raw baseline.
class Recorder : public Renderer {
public:
    struct Item {
        Texture2D* texture;
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        SDL_BlendMode blend;
    };
    explicit Recorder(Size frame) : frame_(frame) {}
    Size getFrameSize() const override { return frame_; }
    void beginFrame(const Color4B&) override { pullDirectorView(); }
    void endFrame() override {}
    AffineTransform px(const AffineTransform& m) const {
        const AffineTransform& v = designToFrame_;
        return AffineTransform{v.a, -v.b, v.c, -v.d, v.tx, frame_.height - v.ty}.concat(m);
    }
    void drawQuad(const AffineTransform& m, const TexQuad& q) override {
        AffineTransform t = px(m);
        Item it{q.texture, {}, {0, 1, 2, 2, 1, 3}, q.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND};
        Vec2 corners[4] = {{q.local.getMinX(), q.local.getMinY()}, {q.local.getMaxX(), q.local.getMinY()},
                           {q.local.getMinX(), q.local.getMaxY()}, {q.local.getMaxX(), q.local.getMaxY()}};
        float iw = q.texture ? 1.0f / q.texture->getPixelsWide() : 0, ih = q.texture ? 1.0f / q.texture->getPixelsHigh() : 0;
        float u0 = q.src.getMinX() * iw, u1 = q.src.getMaxX() * iw, v0 = q.src.getMinY() * ih, v1 = q.src.getMaxY() * ih;
        SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        for (int i = 0; i < 4; ++i) {
            Vec2 p = t.apply(corners[i]);
            it.v.push_back({{p.x, p.y}, {q.color.r, q.color.g, q.color.b, q.color.a}, uv[i]});
        }
        items.push_back(std::move(it));
    }
    void drawTriangles(const AffineTransform& m, Texture2D* tex, const Vertex* v, int n, const int* idx, int ni,
                       BlendMode blend) override {
        AffineTransform t = px(m);
        Item it{tex, {}, std::vector<int>(idx, idx + ni), blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND};
        for (int i = 0; i < n; ++i) {
            Vec2 p = t.apply(v[i].pos);
            it.v.push_back({{p.x, p.y}, {v[i].color.r, v[i].color.g, v[i].color.b, v[i].color.a}, {v[i].uv.x, v[i].uv.y}});
        }
        items.push_back(std::move(it));
    }
    std::vector<Item> items;

private:
    Size frame_;
};

struct Bench {
    std::unique_ptr<OffscreenRenderer> engine, raw;
    Ptr<Scene> scene;
    std::vector<Recorder::Item> items;
    std::vector<SDL_Texture*> textures;
    size_t quads = 0;

    explicit Bench(float csf) {
        engine = OffscreenRenderer::create(kW, kH);
        raw = OffscreenRenderer::create(kW, kH);
        Director::getInstance()->setRenderer(engine.get());
        scene = boardScene(csf);
        engineFrame(*engine, scene.get());  // uploads and label layout happen once
        Recorder rec(Size(kW, kH));
        Node::beginVisitPass();
        rec.beginFrame({});
        scene->visit(rec, AffineTransform(), true);
        items = std::move(rec.items);
        for (auto& it : items) {
            SDL_Texture* t = it.texture ? it.texture->textureFor(raw->sdl()) : nullptr;
            textures.push_back(t);
            quads += it.idx.size() / 6;
        }
    }
    void rawFrame() {
        SDL_Renderer* r = raw->sdl();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& it = items[i];
            if (textures[i]) SDL_SetTextureBlendMode(textures[i], it.blend);
            else SDL_SetRenderDrawBlendMode(r, it.blend);
            SDL_RenderGeometry(r, textures[i], it.v.data(), static_cast<int>(it.v.size()), it.idx.data(),
                               static_cast<int>(it.idx.size()));
        }
        SDL_RenderFlush(r);
    }
};

using Clock = std::chrono::steady_clock;

void BM_EngineFrame(benchmark::State& state) {
    Bench b(static_cast<float>(state.range(0)) / 100);
    for (auto _ : state) engineFrame(*b.engine, b.scene.get());
    state.counters["quads"] = static_cast<double>(b.quads);
    state.counters["fast_quads_per_frame"] =
        static_cast<double>(b.engine->stats().fastQuads) / static_cast<double>(b.engine->stats().framesDrawn);
}

void BM_RawGeometryFrame(benchmark::State& state) {
    Bench b(static_cast<float>(state.range(0)) / 100);
    for (auto _ : state) b.rawFrame();
    state.counters["quads"] = static_cast<double>(b.quads);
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

// Argument: content scale x 100 (100: art at the frame's scale; 125: w800 art on a 640 frame).
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGeometryFrame)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOverRaw)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

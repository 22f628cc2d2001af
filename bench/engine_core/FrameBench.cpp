// FrameBench.cpp: cost of one Director::mainLoop frame (no renderer) with 1,000 nodes running
// three actions each, beside baselines measured in the same run: the same tree with no actions
// (a full visit forced each frame, and an unchanged frame that skips the visit), and the bare
// property writes the actions make.
#include <benchmark/benchmark.h>

#include "engine/core/Actions.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

using namespace eng;

namespace {

constexpr int kNodes = 1000;
constexpr float kDt = 1 / 60.0f;

Ptr<Scene> buildScene(bool withActions) {
    Director* d = Director::getInstance();
    d->reset();
    Clock::getInstance().setVirtual(true);
    auto scene = Scene::create();
    for (int i = 0; i < kNodes; ++i) {
        auto n = Node::create();
        n->setContentSize(Size(20, 20));
        n->setPosition(static_cast<float>(i % 32) * 20, static_cast<float>(i / 32) * 20);
        scene->addChild(n, i % 3);
        if (withActions) {
            n->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0))})));
            n->runAction(RepeatForever::create(RotateBy::create(1.0f + (i % 7) * 0.1f, 360)));
            n->runAction(RepeatForever::create(EaseSineInOut::create(
                Sequence::create({FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 255)}))));
        }
    }
    d->runWithScene(scene);
    d->mainLoop(0);
    return scene;
}

void BM_Frame1000NodesThreeActions(benchmark::State& state) {
    auto scene = buildScene(true);
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(kDt);
    state.counters["actions"] = static_cast<double>(d->getActionManager()->getNumberOfRunningActions());
    state.SetItemsProcessed(state.iterations() * kNodes);
    d->reset();
}
BENCHMARK(BM_Frame1000NodesThreeActions)->Unit(benchmark::kMicrosecond);

// Baseline: the same tree, no actions, one change a frame so the whole tree is visited.
void BM_Frame1000NodesVisitOnly(benchmark::State& state) {
    auto scene = buildScene(false);
    Director* d = Director::getInstance();
    Node* first = scene->getChildren()[0].get();
    float x = 0;
    for (auto _ : state) {
        first->setPositionX(x += 1);
        d->mainLoop(kDt);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    d->reset();
}
BENCHMARK(BM_Frame1000NodesVisitOnly)->Unit(benchmark::kMicrosecond);

// Baseline: nothing changes, so the frame skips the visit.
void BM_Frame1000NodesUnchanged(benchmark::State& state) {
    auto scene = buildScene(false);
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(kDt);
    d->reset();
}
BENCHMARK(BM_Frame1000NodesUnchanged)->Unit(benchmark::kMicrosecond);

// Baseline: the property writes alone (position, rotation, opacity of every node), no
// action machinery.
void BM_BarePropertyWrites1000(benchmark::State& state) {
    auto scene = buildScene(false);
    float t = 0;
    for (auto _ : state) {
        t += kDt;
        for (auto& n : scene->getChildren()) {
            n->setPosition(n->getPositionX() + 0.01f, n->getPositionY());
            n->setRotation(t * 360);
            n->setOpacity(static_cast<uint8_t>(100 + static_cast<int>(t * 100) % 155));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    Director::getInstance()->reset();
}
BENCHMARK(BM_BarePropertyWrites1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

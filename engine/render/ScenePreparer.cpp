// ScenePreparer.cpp: one step of the preparation a frame, on the director's scheduler.
#include "engine/render/ScenePreparer.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"

namespace eng {

namespace {

struct Preparation {
    Ptr<Scene> scene;
    Scene* from = nullptr;  // the running scene the change replaces
    int stage = 0;
    bool pictureDone = false;  // drawn whole, or nothing more to draw
    int labelFrames = 0;
    int bakeFrames = 0;
    float wait = 0;  // seconds before the change may be made
    bool waitOnly = false;  // nothing to prepare: only the wait
};

// Never destroyed, like the director: a scene still being prepared at exit is never let go.
Preparation& preparation() {
    static Preparation* p = new Preparation();
    return *p;
}

const char* const kKey = "scene-preparer";
// Labels a frame, by cost (about their glyphs' pixels): some 4 ms of text at 1536 x 2048.
constexpr long kLabelPixelsAFrame = 160000;
constexpr int kLabelFrames = 8;
// Bakes a frame (pixels made, some 4 ms): a scene's whole set at 1536 x 2048 is some 30 ms.
constexpr long kBakePixelsAFrame = 300000;
constexpr int kBakeFrames = 10;
// Frames after the change that go on bringing up frames read ahead.
constexpr int kAheadFrames = 180;

void listAhead(const Node& n, std::vector<std::string>& names) {
    n.listFramesAhead(names);
    for (const Ptr<Node>& c : n.getChildren()) listAhead(*c, names);
}

std::vector<const SpriteFrame*> framesAhead(const Node& root) {
    std::vector<std::string> names;
    listAhead(root, names);
    return SpriteFrameCache::getInstance()->framesNamed(names);
}

}  // namespace

int ScenePreparer::bandsFor(Size frame) {
    // About half a million pixels a band: a few milliseconds of drawing on a software renderer.
    return std::clamp(static_cast<int>(frame.width * frame.height / 500000.0f), 1, 8);
}

int ScenePreparer::framesFor(Size frame) { return 3 + kLabelFrames + kBakeFrames + bandsFor(frame); }

Scene* ScenePreparer::preparing() { return preparation().scene.get(); }

void ScenePreparer::replaceScene(Scene* scene, float notBefore) {
    if (!scene) return;
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    // A change already asked for this frame (a pop, say) is followed as the director would.
    // Without pixels (the null renderer) there is nothing to prepare, but the wait still holds.
    const bool waitOnly = r && r->isNull() && notBefore > 0;
    if (!r || (r->isNull() && !waitOnly) || !d->getRunningScene() || d->isSceneChangePending()) {
        drop();
        d->replaceScene(scene);
        return;
    }
    Preparation& p = preparation();
    p.scene = scene;
    p.from = d->getRunningScene();
    p.stage = 0;
    p.labelFrames = 0;
    p.bakeFrames = 0;
    p.pictureDone = false;
    p.wait = notBefore;
    p.waitOnly = waitOnly;
    Scheduler* s = d->getScheduler();
    if (!s->isScheduled(kKey, &p)) s->schedule([](float dt) { step(dt); }, &p, 0, false, kKey);
}

int ScenePreparer::show(Scene* scene, const std::function<void()>& runFrame) {
    if (!scene) return 0;
    Director* d = Director::getInstance();
    Ptr<Scene> keep = scene;
    replaceScene(scene);
    int frames = 0;
    for (const int most = framesFor(d->getFrameSize()) + 2; d->getRunningScene() != scene && frames < most; ++frames) runFrame();
    if (d->getRunningScene() != scene) {
        drop();
        if (d->getRunningScene()) d->replaceScene(scene);
        else d->runWithScene(scene);
    }
    return frames;
}

void ScenePreparer::readOnAhead(Scene* scene) {
    // What the preparation's frames did not bring up goes on in the frames after the change,
    // a band a frame, while that scene runs (a few seconds at most).
    static const char* const key = "scene-preparer-ahead";
    Scheduler* s = Director::getInstance()->getScheduler();
    s->unschedule(key, &preparation());
    auto frames = std::make_shared<int>(0);
    s->schedule([scene, frames](float) {
        Director* d = Director::getInstance();
        Renderer* r = d->getRenderer();
        if (!r || d->getRunningScene() != scene || ++*frames > kAheadFrames || r->prepareFrames(framesAhead(*scene)))
            d->getScheduler()->unschedule(key, &preparation());
    }, &preparation(), 0, false, key);
}

void ScenePreparer::drop() {
    Preparation& p = preparation();
    p.scene = nullptr;
    p.from = nullptr;
    Director::getInstance()->getScheduler()->unschedule(kKey, &p);
}

void ScenePreparer::step(float dt) {
    Preparation& p = preparation();
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    // Another change was made meanwhile: it wins.
    if (!p.scene || !r || d->getRunningScene() != p.from || d->isSceneChangePending()) {
        drop();
        return;
    }
    Ptr<Scene> scene = p.scene;
    auto show = [&] {
        drop();
        d->replaceScene(scene.get());
        readOnAhead(scene.get());
    };
    p.wait -= dt;
    if (p.waitOnly) {
        if (p.wait <= 0) show();
        return;
    }
    const int stage = p.stage++;
    if (stage == 0) {
        // The rest of the labels in the frames after, a few frames at most. Meanwhile the
        // frames its animations will show are read on a worker; when they come is not waited
        // for, so the change lands on the same frame every run.
        const bool labels = r->prepare(*scene, false, kLabelPixelsAFrame);
        r->prepareFrames(framesAhead(*scene));
        if (!labels && ++p.labelFrames < kLabelFrames) p.stage = 0;
        return;
    }
    if (stage == 1) {
        // The rest of the bakes in the frames after, a few frames at most.
        if (!r->prepare(*scene, true, -1, kBakePixelsAFrame) && ++p.bakeFrames < kBakeFrames) p.stage = 1;
        return;
    }
    // The same number of frames whatever the backend keeps, so a change lands on the same frame
    // with and without partial redraw; a scene that keeps changing is not waited for.
    if (stage == 2) {
        r->reservePicture();  // its own frame: making it touches every pixel
        return;
    }
    const int bands = bandsFor(r->getFrameSize());
    if (stage < 3 + bands) {
        if (!p.pictureDone) p.pictureDone = r->preparePicture(*scene, bands);
        return;
    }
    if (p.wait <= 0) show();
}

}  // namespace eng

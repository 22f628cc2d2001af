// pixel_jobs_test.cpp: the compositor's queued fills and copies give the same frame run on two
// threads, split by rows, as run one after the other; and a whole scene drawn with a second
// core has the pixels of the same scene drawn with one.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Director.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/PixelJobs.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/SoftTriangles.h"

using namespace eng;

namespace {

std::vector<uint32_t> noise(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> px(n);
    for (uint32_t& p : px) {
        const uint32_t a = rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : rng() % 256;
        p = a << 24 | (rng() & 0xffffff);
    }
    return px;
}

// Overlapping jobs of every kind, so the order within each band matters: fills, copies, scaled
// copies, and textured triangles (a turned sprite, and triangles over each other).
void pushJobs(PixelJobs& jobs, std::vector<uint32_t>& frame, int W, int H, const std::vector<uint32_t>& src, int SW, int SH,
              std::mt19937& rng) {
    for (int k = 0; k < 60; ++k) {
        PixelJob j;
        j.kind = static_cast<PixelJob::Kind>(rng() % 6);
        j.w = 1 + static_cast<int>(rng() % 300), j.h = 1 + static_cast<int>(rng() % 400);
        if (j.kind == PixelJob::Kind::CopyOpaque || j.kind == PixelJob::Kind::CopyBlend)
            j.w = std::min(j.w, SW), j.h = std::min(j.h, SH);
        j.x = static_cast<int>(rng() % static_cast<unsigned>(W - j.w + 1));
        j.y = static_cast<int>(rng() % static_cast<unsigned>(H - j.h + 1));
        j.dst = &frame[static_cast<size_t>(j.y) * W + j.x];
        j.dstPitch = W * 4;
        j.src = src.data(), j.srcPitch = SW * 4;
        j.argb = rng();
        j.r = static_cast<uint8_t>(rng()), j.g = static_cast<uint8_t>(rng()), j.b = static_cast<uint8_t>(rng());
        j.a = static_cast<uint8_t>(rng());
        if (j.kind == PixelJob::Kind::ScaleModulated) {
            // A part of a larger scaled picture.
            j.srcW = SW, j.srcH = SH;
            j.x0 = static_cast<int>(rng() % 40), j.y0 = static_cast<int>(rng() % 40);
            j.fullW = j.x0 + j.w + static_cast<int>(rng() % 30), j.fullH = j.y0 + j.h + static_cast<int>(rng() % 30);
            j.blend = rng() % 2;
        }
        if (j.kind == PixelJob::Kind::Triangles) {
            // A quad turned inside the job's box, as two triangles; or three triangles fanned
            // over each other.
            const float cx = static_cast<float>(j.x) + static_cast<float>(j.w) / 2, cy = static_cast<float>(j.y) + static_cast<float>(j.h) / 2;
            const float rx = static_cast<float>(j.w) / 2, ry = static_cast<float>(j.h) / 2;
            const softtri::Corner quad[4] = {{cx, cy - ry, 0, 0}, {cx + rx, cy, 1, 0}, {cx, cy + ry, 1, 1}, {cx - rx, cy, 0, 1}};
            const int two[6] = {0, 1, 2, 0, 2, 3};
            const int fan[9] = {0, 1, 2, 1, 2, 3, 0, 2, 3};
            j.frame = frame.data();
            j.texture = softtri::Texture{src.data(), SW * 4, SW, SH};
            j.once = rng() % 2;
            jobs.pushTriangles(j, quad, 4, j.once ? two : fan, j.once ? 6 : 9);
            continue;
        }
        jobs.push(j);
    }
}

TEST(PixelJobsTest, TwoThreadsGiveThePixelsOfTheJobsRunInOrder) {
    const int W = 700, H = 900, SW = 180, SH = 240;
    std::mt19937 rng(12);
    const std::vector<uint32_t> src = noise(rng, static_cast<size_t>(SW) * SH);
    const std::vector<uint32_t> start = noise(rng, static_cast<size_t>(W) * H);
    PixelJobs two;
    two.setThreads(2);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint32_t> a = start, b = start;
        std::mt19937 same(static_cast<unsigned>(round));
        std::mt19937 same2(static_cast<unsigned>(round));
        PixelJobs one;
        pushJobs(one, a, W, H, src, SW, SH, same);
        pushJobs(two, b, W, H, src, SW, SH, same2);
        EXPECT_FALSE(two.empty());
        two.run();
        EXPECT_TRUE(two.empty());
        ASSERT_EQ(a, b);
    }
    EXPECT_EQ(two.splitRuns(), 5u);
}

// The render test scene (copies, fills, bakes, labels, masks, triangles) over a frame large
// enough for its batches to be split: the same pixels with one thread and with two.
class PixelThreadsTest : public rt::RenderTest {};

TEST_F(PixelThreadsTest, ASceneDrawnOnTwoThreadsHasThePixelsOfOne) {
    setFrame(1080, 1920, 640, 1136, 1);
    auto single = OffscreenRenderer::create(1080, 1920);
    ASSERT_TRUE(single);
    single->setPixelThreads(1);
    renderer->setPixelThreads(2);
    Director* d = Director::getInstance();
    auto scene = RenderTestScene::create();
    ASSERT_TRUE(scene);
    d->runWithScene(scene.get());
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        d->mainLoop(1.0f / 60);
        single->beginFrame({0, 0, 0, 255});
        scene->visit(*single, AffineTransform(), true);
        single->endFrame();
        rt::Picture got = pixels(), want;
        ASSERT_TRUE(single->readPixels(want.px, want.w, want.h));
        ASSERT_EQ(got.px, want.px);
        renderer->invalidateFrame();
    }
    EXPECT_GT(renderer->pixelSplitRuns(), 0u);
    EXPECT_EQ(single->pixelSplitRuns(), 0u);
    d->reset();
}

}  // namespace

// golden_test.cpp: the render test scene drawn offscreen at two frame sizes against the PNGs
// in tests/golden (TAVORA_UPDATE_GOLDENS=1 writes them afresh).
#include <cstdlib>

#include "RenderFixture.h"
#include "engine/render/RenderTestScene.h"

namespace {

// Draws the render test scene once per frame size and compares it with a stored PNG. The frame
// size is set before the scene is created and drawn. The picture is then either saved as the new
// golden, which skips the test, or compared pixel by pixel under two limits.
struct GoldenCase {
    int w, h;
    const char* file;
};

class GoldenTest : public rt::RenderTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTest, MatchesGoldenWithinTolerance) {
    const GoldenCase& c = GetParam();
    setFrame(c.w, c.h);
    auto scene = eng::RenderTestScene::create();
    ASSERT_TRUE(scene);
    rt::Picture got = frame(scene.get());
    std::string path = std::string(TAVORA_SOURCE_DIR) + "/tests/golden/" + c.file;
    if (std::getenv("TAVORA_UPDATE_GOLDENS")) {
        ASSERT_TRUE(renderer->savePng(path));
        GTEST_SKIP() << "wrote " << path;
    }
    rt::Picture want = rt::loadPng(path);
    // The loop below indexes both pictures by one pixel count, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(want.w, got.w) << "missing or resized golden " << path;
    ASSERT_EQ(want.h, got.h);
    // Small tolerance: a few pixels of edge rasterisation and font hinting may differ.
    size_t off = 0;
    long long sum = 0;
    for (size_t i = 0; i < got.px.size(); ++i) {
        int d = rt::maxDiff(got.px[i], want.px[i]);
        sum += d;
        // At 640 x 1136 there are 727040 pixels, so 1454 may be off by more than 24; the mean
        // catches a faint shift spread over the whole picture.
        if (d > 24) ++off;
    }
    double share = static_cast<double>(off) / static_cast<double>(got.px.size());
    double mean = static_cast<double>(sum) / static_cast<double>(got.px.size());
    if (share > 0.002 || mean > 0.5) renderer->savePng(std::string("golden-fail-") + c.file);
    EXPECT_LE(share, 0.002) << off << " pixels differ";
    EXPECT_LE(mean, 0.5);
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, GoldenTest,
                         ::testing::Values(GoldenCase{640, 1136, "render-test-640x1136.png"},
                                           GoldenCase{360, 640, "render-test-360x640.png"}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace

// dirty_rects_test.cpp: which parts of a frame are drawn again: the ops two frames do not share,
// and the rectangles that cover them without cutting an op that must be drawn whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/DirtyRects.h"

using namespace eng;

namespace {

DrawOp fill(int x, int y, int w, int h, uint8_t shade = 200) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.dst = op.box = {x, y, w, h};
    op.color = {shade, shade, shade, 255};
    return op;
}

bool same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool contains(const SDL_Rect& outer, const SDL_Rect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}
int64_t covered(const std::vector<SDL_Rect>& rects, int x, int y) {
    return std::count_if(rects.begin(), rects.end(), [&](const SDL_Rect& r) {
        return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
    });
}

// A board of 40 tiles, as two frames see it.
std::vector<DrawOp> board() {
    std::vector<DrawOp> ops{fill(0, 0, 640, 1136, 20)};
    for (int i = 0; i < 40; ++i) ops.push_back(fill(20 + (i % 8) * 76, 200 + (i / 8) * 76, 70, 70));
    return ops;
}

struct DiffCase {
    const char* what;
    void (*change)(std::vector<DrawOp>&);
    std::vector<SDL_Rect> want;  // in any order
};

class ChangedBoxesTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ChangedBoxesTest, OnlyTheOpsThatDifferCount) {
    const DiffCase& c = GetParam();
    DrawGeometry g;
    std::vector<DrawOp> before = board(), after = board();
    c.change(after);
    std::vector<SDL_Rect> got = changedBoxes(before, g, after, g);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (const SDL_Rect& w : c.want)
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const SDL_Rect& r) { return same(r, w); }))
            << c.what << ": missing " << w.x << "," << w.y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedBoxesTest,
    ::testing::Values(
        DiffCase{"nothing", [](std::vector<DrawOp>&) {}, {}},
        // A tile moving: where it was and where it is.
        DiffCase{"moved", [](std::vector<DrawOp>& o) { o[10].dst = o[10].box = {200, 300, 70, 70}; },
                 {{96, 276, 70, 70}, {200, 300, 70, 70}}},
        DiffCase{"tinted", [](std::vector<DrawOp>& o) { o[3].color.g = 90; }, {{172, 200, 70, 70}, {172, 200, 70, 70}}},
        // One coming or going in the middle costs only its own box, not what follows it.
        DiffCase{"inserted", [](std::vector<DrawOp>& o) { o.insert(o.begin() + 5, fill(600, 40, 30, 30)); },
                 {{600, 40, 30, 30}}},
        DiffCase{"removed", [](std::vector<DrawOp>& o) { o.erase(o.begin() + 20); }, {{248, 352, 70, 70}}},
        // Drawn in another order: the op that moved in the order, where it was and is drawn.
        DiffCase{"reordered", [](std::vector<DrawOp>& o) { std::swap(o[1], o[2]); },
                 {{20, 200, 70, 70}, {20, 200, 70, 70}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RedrawPlan, CoversEveryChangeWithDisjointRectangles) {
    std::vector<SDL_Rect> changed{{10, 10, 20, 20}, {25, 25, 40, 10}, {300, 500, 5, 5}, {0, 1130, 640, 6}};
    RedrawPlan p = planRedraw(changed, {}, 640, 1136);
    ASSERT_FALSE(p.full);
    for (const SDL_Rect& c : changed)
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) ASSERT_EQ(covered(p.rects, x, y), 1) << x << "," << y;
    int64_t area = 0;
    for (const SDL_Rect& r : p.rects) {
        area += int64_t(r.w) * r.h;
        EXPECT_TRUE(contains({0, 0, 640, 1136}, r));
    }
    EXPECT_LT(area, 640 * 100);  // a few cells, not the frame
}

TEST(RedrawPlan, AnOpThatMustBeDrawnWholeGrowsTheRegionOverIt) {
    // A scaled copy crossing the changed cell, and through it a second one further on.
    SDL_Rect scaled{50, 50, 200, 40}, chained{230, 60, 100, 300}, elsewhere{500, 900, 50, 50};
    RedrawPlan p = planRedraw({{60, 60, 4, 4}}, {scaled, chained, elsewhere}, 640, 1136);
    ASSERT_FALSE(p.full);
    for (const SDL_Rect& whole : {scaled, chained})
        for (int y = whole.y; y < whole.y + whole.h; ++y)
            for (int x = whole.x; x < whole.x + whole.w; ++x) ASSERT_EQ(covered(p.rects, x, y), 1) << x << "," << y;
    EXPECT_EQ(covered(p.rects, 520, 920), 0);  // untouched: not drawn
}

TEST(RedrawPlan, MostOfTheFrameChangedDrawsItWhole) {
    EXPECT_TRUE(planRedraw({{0, 0, 640, 800}}, {}, 640, 1136).full);
    RedrawPlan none = planRedraw({}, {}, 640, 1136);
    EXPECT_FALSE(none.full);
    EXPECT_TRUE(none.rects.empty());
}

}  // namespace

// scroll_shift_test.cpp: which frames are the last one with a clipped list moved by whole rows,
// and what must still be drawn after the move: the rows that came into view, whatever lies
// over the list, and what changed elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/ScrollShift.h"

using namespace eng;

namespace {

const SDL_Rect kView{0, 200, 640, 800};

SDL_Rect clipped(const SDL_Rect& r, const SDL_Rect& clip) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&r, &clip, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

DrawOp fill(int x, int y, int w, int h, uint8_t shade = 200, SDL_Rect clip = SDL_Rect{0, 0, -1, -1}) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.blend = SDL_BLENDMODE_NONE;
    op.dst = {x, y, w, h};
    op.clip = clip;
    op.box = clip.w >= 0 ? clipped(op.dst, clip) : op.dst;
    op.color = {shade, shade, shade, 255};
    return op;
}

DrawOp copy(int x, int y, int w, int h, uint64_t texture, SDL_Rect clip = kView) {
    DrawOp op = fill(x, y, w, h, 255, clip);
    op.kind = DrawOp::Kind::Copy;
    op.blend = SDL_BLENDMODE_BLEND;
    op.textureId = texture;
    op.src = {0, 0, w, h};
    return op;
}

// A screen: a background, a header, then a list of rows clipped to the view, scrolled by
// `offset` rows, with only the rows that touch the view recorded (as a list culls them).
std::vector<DrawOp> screen(int offset) {
    std::vector<DrawOp> ops{fill(0, 0, 640, 1136, 20), fill(0, 0, 640, 200, 90)};
    for (int i = 0; i < 30; ++i) {
        const int y = kView.y + i * 90 - offset;
        if (y + 80 <= kView.y || y >= kView.y + kView.h) continue;
        ops.push_back(copy(20, y, 600, 80, 1));
        ops.push_back(copy(40, y + 10, 60, 60, 10 + static_cast<uint64_t>(i)));
    }
    return ops;
}

bool same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool inside(const SDL_Rect& outer, const SDL_Rect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}
// Whether the redraw covers a rectangle wholly (each of its pixels in some rectangle).
bool covers(const std::vector<SDL_Rect>& rects, const SDL_Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; x += 7)
            if (std::none_of(rects.begin(), rects.end(), [&](const SDL_Rect& q) {
                    return x >= q.x && y >= q.y && x < q.x + q.w && y < q.y + q.h;
                }))
                return false;
    return true;
}

TEST(ScrollShiftTest, AScrolledListIsTheLastFrameMovedWithTheRowsThatCameIntoViewToDraw) {
    const DrawGeometry g;
    struct Case {
        const char* what;
        int from, to;
    };
    for (const Case& c : {Case{"up a little", 100, 126}, Case{"down", 300, 237}, Case{"new rows culled in", 0, 170}}) {
        SCOPED_TRACE(c.what);
        const ShiftPlan p = planShift(screen(c.from), g, screen(c.to), g);
        ASSERT_TRUE(p.ok);
        const int dy = c.from - c.to;
        EXPECT_EQ(p.dy, dy);
        EXPECT_TRUE(same(p.area, kView));
        EXPECT_EQ(p.kept.h, kView.h - std::abs(dy));
        ASSERT_EQ(p.redraw.size(), 1u);
        const SDL_Rect exposed = dy > 0 ? SDL_Rect{0, kView.y, 640, dy} : SDL_Rect{0, kView.y + kView.h + dy, 640, -dy};
        EXPECT_TRUE(same(p.redraw[0], exposed));
    }
}

TEST(ScrollShiftTest, WhatLiesOverTheListOrChangedElsewhereIsDrawnAgain) {
    const DrawGeometry g;
    // A button over the list (drawn after it): where it is and where its old pixels went.
    auto withButton = [](int offset) {
        std::vector<DrawOp> ops = screen(offset);
        ops.push_back(copy(500, 900, 100, 60, 99, SDL_Rect{0, 0, -1, -1}));
        return ops;
    };
    ShiftPlan p = planShift(withButton(100), g, withButton(120), g);
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(covers(p.redraw, SDL_Rect{500, 900, 100, 60}));
    EXPECT_TRUE(covers(p.redraw, SDL_Rect{500, 880, 100, 60}));
    // A scroll bar in the view that moves its own way, drawn last.
    auto withBar = [](int offset) {
        std::vector<DrawOp> ops = screen(offset);
        ops.push_back(fill(630, kView.y + offset / 4, 6, 100, 250, kView));
        return ops;
    };
    p = planShift(withBar(100), g, withBar(140), g);
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(covers(p.redraw, SDL_Rect{630, kView.y + 35, 6, 100}));
    EXPECT_TRUE(covers(p.redraw, SDL_Rect{630, kView.y, 6, 85}));
    // The header's coin count changing while the list scrolls.
    std::vector<DrawOp> before = screen(100), after = screen(110);
    after[1].color.r = 91;
    p = planShift(before, g, after, g);
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(covers(p.redraw, SDL_Rect{0, 0, 640, 200}));
}

TEST(ScrollShiftTest, FramesThatAreNotTheLastOneMovedAreToldApart) {
    const DrawGeometry g;
    struct Case {
        const char* what;
        bool bothFrames;  // there all along, else a change the scroll brought
        std::function<void(std::vector<DrawOp>&)> change;
    };
    const Case cases[] = {
        {"a picture under the list", true,
         [](std::vector<DrawOp>& ops) { ops.insert(ops.begin() + 2, copy(0, 0, 640, 1136, 7, SDL_Rect{0, 0, -1, -1})); }},
        {"a fill under only part of the list", true, [](std::vector<DrawOp>& ops) { ops.insert(ops.begin() + 2, fill(0, 300, 640, 100, 60)); }},
        {"rows whose pixels depend on their cut", true,
         [](std::vector<DrawOp>& ops) {
             for (size_t i = 2; i < ops.size(); ++i) ops[i].clipSensitive = true;
         }},
        {"a row drawn in a mask", true, [](std::vector<DrawOp>& ops) { ops[3].inMask = true; }},
        {"rows moved by different amounts", false,
         [](std::vector<DrawOp>& ops) {
             for (size_t i = 2; i < ops.size(); i += 4) ops[i].dst.y += 1, ops[i].box.y += 1;
         }},
        {"a change under the list", false, [](std::vector<DrawOp>& ops) { ops[0].color.g = 21; }},
        {"most rows changed as well", false,
         [](std::vector<DrawOp>& ops) {
             for (size_t i = 3; i < ops.size(); i += 2) ops[i].textureId += 100;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DrawOp> before = screen(100), after = screen(130);
        if (c.bothFrames) c.change(before);
        c.change(after);
        EXPECT_FALSE(planShift(before, g, after, g).ok);
    }
    // Nothing scrolled: nothing to move.
    EXPECT_FALSE(planShift(screen(100), g, screen(100), g).ok);
}

}  // namespace

// DirtyRects.cpp: frame comparison and the grid of cells to draw again.
#include "engine/render/DirtyRects.h"

#include <algorithm>

#include "engine/render/PixelRect.h"

namespace eng {

using pixelrect::nonEmpty;

namespace {
// A quick fingerprint of an op, so most comparisons need not look at every field.
uint64_t fingerprint(const DrawOp& op) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    mix(static_cast<uint64_t>(op.kind) | uint64_t(op.blend) << 8 | uint64_t(op.flip) << 40);
    mix(op.textureId);
    mix(uint64_t(static_cast<uint32_t>(op.dst.x)) | uint64_t(static_cast<uint32_t>(op.dst.y)) << 32);
    mix(uint64_t(static_cast<uint32_t>(op.dst.w)) | uint64_t(static_cast<uint32_t>(op.dst.h)) << 32);
    mix(uint64_t(static_cast<uint32_t>(op.box.x)) | uint64_t(static_cast<uint32_t>(op.box.y)) << 32);
    mix(uint64_t(op.color.r) | uint64_t(op.color.g) << 8 | uint64_t(op.color.b) << 16 | uint64_t(op.color.a) << 24 |
        uint64_t(op.vertexCount) << 32);
    return h;
}
}  // namespace

std::vector<SDL_Rect> changedBoxes(const std::vector<DrawOp>& before, const DrawGeometry& gb,
                                   const std::vector<DrawOp>& after, const DrawGeometry& ga) {
    std::vector<SDL_Rect> out;
    const size_t nb = before.size(), na = after.size();
    std::vector<uint64_t> hb(nb), ha(na);
    for (size_t i = 0; i < nb; ++i) hb[i] = fingerprint(before[i]);
    for (size_t i = 0; i < na; ++i) ha[i] = fingerprint(after[i]);
    auto same = [&](size_t i, size_t j) { return hb[i] == ha[j] && sameOp(before[i], gb, after[j], ga); };
    auto add = [&out](const DrawOp& op) {
        if (nonEmpty(op.box)) out.push_back(op.box);
    };
    // Equal ops matched in order; after a difference, the nearest op that matches again (a
    // few ahead in either frame) picks the walk up, so an op coming or going costs only its
    // own box. Any matching in order is right: a pixel outside every unmatched box is made by
    // the same ops in the same order in both frames.
    constexpr size_t kLookAhead = 24;
    size_t i = 0, j = 0;
    while (i < nb && j < na) {
        if (same(i, j)) {
            ++i, ++j;
            continue;
        }
        size_t skipB = 0, skipA = 0;
        for (size_t k = 1; k <= kLookAhead && !skipB && !skipA; ++k) {
            if (i + k < nb && same(i + k, j)) skipB = k;
            else if (j + k < na && same(i, j + k)) skipA = k;
        }
        if (skipB) {
            for (size_t k = 0; k < skipB; ++k) add(before[i + k]);
            i += skipB;
        } else if (skipA) {
            for (size_t k = 0; k < skipA; ++k) add(after[j + k]);
            j += skipA;
        } else {
            add(before[i++]);
            add(after[j++]);
        }
    }
    for (; i < nb; ++i) add(before[i]);
    for (; j < na; ++j) add(after[j]);
    return out;
}

RedrawPlan planRedraw(const std::vector<SDL_Rect>& changed, const std::vector<SDL_Rect>& whole, int frameW,
                      int frameH, int cell, float fullShare) {
    RedrawPlan plan;
    if (changed.empty() || frameW <= 0 || frameH <= 0) return plan;
    const int cols = (frameW + cell - 1) / cell, rows = (frameH + cell - 1) / cell;
    std::vector<uint8_t> marked(static_cast<size_t>(cols) * rows, 0);
    // The cells a box covers, clamped to the frame; false when it covers none.
    auto span = [&](const SDL_Rect& r, int& c0, int& r0, int& c1, int& r1) {
        int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        int x1 = std::min(frameW, r.x + r.w), y1 = std::min(frameH, r.y + r.h);
        if (x1 <= x0 || y1 <= y0) return false;
        c0 = x0 / cell, r0 = y0 / cell, c1 = (x1 - 1) / cell, r1 = (y1 - 1) / cell;
        return true;
    };
    for (const SDL_Rect& r : changed) {
        int c0, r0, c1, r1;
        if (!span(r, c0, r0, c1, r1)) continue;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) marked[static_cast<size_t>(y) * cols + x] = 1;
    }
    // A clip-sensitive op is drawn whole or not at all: grow the region over every one it
    // touches, until none is cut.
    for (bool grew = true; grew;) {
        grew = false;
        for (const SDL_Rect& r : whole) {
            int c0, r0, c1, r1;
            if (!span(r, c0, r0, c1, r1)) continue;
            bool any = false, all = true;
            for (int y = r0; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x) {
                    bool m = marked[static_cast<size_t>(y) * cols + x] != 0;
                    any |= m, all &= m;
                }
            if (!any || all) continue;
            for (int y = r0; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x) marked[static_cast<size_t>(y) * cols + x] = 1;
            grew = true;
        }
    }
    size_t cells = 0;
    for (uint8_t m : marked) cells += m;
    if (cells == 0) return plan;
    if (static_cast<float>(cells) >= fullShare * static_cast<float>(cols * rows)) {
        plan.full = true;
        return plan;
    }
    // Runs of marked cells in each row, stacked with the same run of the rows below.
    struct Run {
        int c0, c1, r0, r1;
    };
    std::vector<Run> open, done;
    for (int y = 0; y < rows; ++y) {
        std::vector<Run> runs;
        for (int x = 0; x < cols;) {
            if (!marked[static_cast<size_t>(y) * cols + x]) {
                ++x;
                continue;
            }
            int s = x;
            while (x < cols && marked[static_cast<size_t>(y) * cols + x]) ++x;
            runs.push_back({s, x - 1, y, y});
        }
        std::vector<Run> next;
        for (Run& r : runs) {
            auto it = std::find_if(open.begin(), open.end(), [&](const Run& o) { return o.c0 == r.c0 && o.c1 == r.c1; });
            if (it != open.end()) {
                r.r0 = it->r0;
                open.erase(it);
            }
            next.push_back(r);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    for (const Run& r : done) {
        SDL_Rect px{r.c0 * cell, r.r0 * cell, (r.c1 + 1) * cell - r.c0 * cell, (r.r1 + 1) * cell - r.r0 * cell};
        px.w = std::min(px.w, frameW - px.x);
        px.h = std::min(px.h, frameH - px.y);
        plan.rects.push_back(px);
    }
    return plan;
}

}  // namespace eng

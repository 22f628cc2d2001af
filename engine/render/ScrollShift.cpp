// ScrollShift.cpp: a scroll told apart from any other change by comparing two frames' ops.
#include "engine/render/ScrollShift.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/PixelRect.h"

namespace eng {

namespace {

using namespace pixelrect;

SDL_Rect moved(SDL_Rect r, int dy) {
    r.y += dy;
    return r;
}

// b moved by dy rows gives a's pixels (positions within the clip aside).
bool movedOp(const DrawOp& a, const DrawOp& b, int dy) {
    if (a.kind != b.kind || a.kind == DrawOp::Kind::Geometry || a.clipSensitive || b.clipSensitive) return false;
    const SDL_Color &x = a.color, &y = b.color;
    return a.blend == b.blend && a.flip == b.flip && a.textureId == b.textureId && x.r == y.r && x.g == y.g && x.b == y.b &&
           x.a == y.a && sameRect(a.src, b.src) && a.dst.x == b.dst.x && a.dst.w == b.dst.w && a.dst.h == b.dst.h &&
           a.dst.y == b.dst.y + dy;
}

struct Split {
    std::vector<size_t> inArea;  // ops clipped to the area, in order
    std::vector<size_t> others;
    size_t first = 0, last = 0;  // first and last index of an op in the area
};

Split split(const std::vector<DrawOp>& ops, const SDL_Rect& area) {
    Split s;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (sameRect(ops[i].clip, area)) s.inArea.push_back(i);
        else s.others.push_back(i);
    }
    if (!s.inArea.empty()) s.first = s.inArea.front(), s.last = s.inArea.back();
    return s;
}

// The plan for one guess of dy, or not ok.
ShiftPlan tryShift(const std::vector<DrawOp>& before, const Split& sb, const std::vector<DrawOp>& after, const Split& sa,
                   const SDL_Rect& area, int dy, const std::vector<SDL_Rect>& overlays) {
    ShiftPlan plan;
    const int top = area.y + std::max(dy, 0), bottom = area.y + area.h + std::min(dy, 0);
    if (bottom <= top) return plan;
    const SDL_Rect kept{area.x, top, area.w, bottom - top};
    // The content that lands on the kept rows, now and (moved) then.
    std::vector<size_t> now, then;
    for (size_t i : sa.inArea)
        if (overlaps(after[i].box, kept)) now.push_back(i);
    for (size_t i : sb.inArea)
        if (overlaps(moved(before[i].box, dy), kept)) then.push_back(i);
    size_t same = 0;
    while (same < now.size() && same < then.size() && movedOp(after[now[same]], before[then[same]], dy)) ++same;
    // Most of it must have moved: a few ops left over at the end (a scroll bar over the content)
    // are drawn again where they are and where their old pixels went.
    if (same == 0 || (now.size() - same) + (then.size() - same) > std::max<size_t>(2, same / 4)) return plan;
    plan.ok = true;
    plan.area = area;
    plan.dy = dy;
    plan.kept = kept;
    if (dy > 0) plan.redraw.push_back(SDL_Rect{area.x, area.y, area.w, dy});
    else plan.redraw.push_back(SDL_Rect{area.x, bottom, area.w, -dy});
    for (size_t k = same; k < now.size(); ++k) plan.redraw.push_back(intersect(after[now[k]].box, area));
    for (size_t k = same; k < then.size(); ++k) plan.redraw.push_back(intersect(moved(before[then[k]].box, dy), kept));
    for (const SDL_Rect& o : overlays) {
        plan.redraw.push_back(intersect(o, area));
        plan.redraw.push_back(intersect(moved(o, dy), kept));
    }
    plan.redraw.erase(std::remove_if(plan.redraw.begin(), plan.redraw.end(), [](const SDL_Rect& r) { return !nonEmpty(r); }),
                      plan.redraw.end());
    return plan;
}

}  // namespace

ShiftPlan planShift(const std::vector<DrawOp>& before, const DrawGeometry& gb, const std::vector<DrawOp>& after,
                    const DrawGeometry& ga) {
    ShiftPlan none;
    for (const std::vector<DrawOp>* list : {&before, &after})
        for (const DrawOp& op : *list)
            if (op.inMask || op.kind == DrawOp::Kind::MaskBegin) return none;
    // The area: the clip of the first clipped op from where the frames differ.
    size_t i = 0;
    while (i < before.size() && i < after.size() && sameOp(before[i], gb, after[i], ga)) ++i;
    while (i < after.size() && !nonEmpty(after[i].clip)) ++i;
    if (i >= after.size()) return none;
    const SDL_Rect area = after[i].clip;
    const Split sb = split(before, area), sa = split(after, area);
    if (sa.inArea.empty() || sb.inArea.empty() || sa.others.size() != sb.others.size()) return none;
    // Everything else: as it was where it touches the area, under the content a fill that
    // covers the area, over it what is drawn again; elsewhere what changed is drawn again.
    std::vector<SDL_Rect> overlays, elsewhere;
    for (size_t k = 0; k < sa.others.size(); ++k) {
        const DrawOp &a = after[sa.others[k]], &b = before[sb.others[k]];
        const bool under = sa.others[k] < sa.first, over = sa.others[k] > sa.last;
        if (under != (sb.others[k] < sb.first) || over != (sb.others[k] > sb.last)) return none;
        const bool touches = overlaps(a.box, area) || overlaps(b.box, area);
        if (!sameOp(a, ga, b, gb)) {
            if (touches) return none;
            elsewhere.push_back(a.box);
            elsewhere.push_back(b.box);
            continue;
        }
        if (!touches) continue;
        if (under) {
            if (a.kind != DrawOp::Kind::Fill || !contains(a.box, area)) return none;
        } else if (over) {
            overlays.push_back(a.box);
        } else {
            return none;
        }
    }
    // Guesses of dy: how the first few ops of the content moved, nearest first.
    std::vector<int> guesses;
    for (size_t k = 0; k < sa.inArea.size() && k < 4; ++k) {
        const DrawOp& a = after[sa.inArea[k]];
        for (size_t j : sb.inArea) {
            const int dy = a.dst.y - before[j].dst.y;
            if (dy != 0 && std::abs(dy) < area.h && movedOp(a, before[j], dy) &&
                std::find(guesses.begin(), guesses.end(), dy) == guesses.end())
                guesses.push_back(dy);
        }
    }
    std::sort(guesses.begin(), guesses.end(), [](int x, int y) { return std::abs(x) < std::abs(y); });
    if (guesses.size() > 8) guesses.resize(8);
    for (int dy : guesses) {
        ShiftPlan plan = tryShift(before, sb, after, sa, area, dy, overlays);
        if (!plan.ok) continue;
        for (const SDL_Rect& r : elsewhere)
            if (nonEmpty(r)) plan.redraw.push_back(r);
        return plan;
    }
    return none;
}

}  // namespace eng

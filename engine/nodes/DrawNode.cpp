// DrawNode.cpp: shapes become triangles once; drawing applies the node's opacity.
#include "engine/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Turns shape calls into one growing list of coloured vertices and a list of triangle indices into
// it. The outline shapes go through drawSegment and the filled rectangles and polygons through
// drawSolidPoly, so the triangulation lives in few places. Nothing is sent to the renderer until
// draw, which converts the stored colours to bytes with the current opacity and submits everything
// in one call. Shapes pile up until clear, later ones after earlier ones.
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
// Positive when b lies to the right of a as seen by turning clockwise from b to a around o, that
// is, when o, a, b turn counter-clockwise with y up; zero when they are in line.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
// The point is outside when it has edges on both of its sides. A zero counts for neither sign, so
// points on an edge are inside, whatever the winding.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}
}  // namespace

Ptr<DrawNode> DrawNode::create() { return Ptr<DrawNode>(new DrawNode()); }

int DrawNode::addVertex(Vec2 p, const Color4F& c) {
    verts_.push_back({p, c});
    markDirty();
    return static_cast<int>(verts_.size()) - 1;
}

void DrawNode::drawDot(Vec2 center, float radius, const Color4F& color) {
    // Segments follow the diameter within limits: radius 5 gives 24, radius 40 gives 80 and radius
    // 100 gives 128.
    drawSolidCircle(center, radius, 0, std::clamp(static_cast<unsigned>(radius * 2), 24u, 128u), color);
}

void DrawNode::drawSolidCircle(Vec2 center, float radius, float angle, unsigned segments,
                               const Color4F& color) {
    segments = std::max(3u, segments);
    int c = addVertex(center, color);
    int first = -1, prev = -1;
    for (unsigned i = 0; i < segments; ++i) {
        float a = angle + 2.0f * 3.14159265f * i / segments;
        int v = addVertex(Vec2(center.x + radius * std::cos(a), center.y + radius * std::sin(a)), color);
        if (prev >= 0) addTriangle(c, prev, v);
        else first = v;
        prev = v;
    }
    // The loop joins each rim point to the one before it; this last triangle closes the circle
    // back to the first.
    addTriangle(c, prev, first);
}

void DrawNode::drawCircle(Vec2 center, float radius, float angle, unsigned segments, bool lineToCenter,
                          const Color4F& color) {
    segments = std::max(3u, segments);
    auto at = [&](unsigned i) {
        float a = angle + 2.0f * 3.14159265f * i / segments;
        return Vec2(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    };
    // The last segment runs to at(segments), a full turn on from at(0), which closes the outline.
    for (unsigned i = 0; i < segments; ++i) drawSegment(at(i), at(i + 1), 0.5f, color);
    if (lineToCenter) drawSegment(center, at(0), 0.5f, color);
}

void DrawNode::drawSolidRect(Vec2 o, Vec2 d, const Color4F& color) {
    Vec2 pts[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    drawSolidPoly(pts, 4, color);
}

void DrawNode::drawRect(Vec2 o, Vec2 d, const Color4F& color) {
    Vec2 pts[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    for (int i = 0; i < 4; ++i) drawSegment(pts[i], pts[(i + 1) % 4], 0.5f, color);
}

void DrawNode::drawSolidPoly(const Vec2* verts, unsigned count, const Color4F& color) {
    if (!verts || count < 3) return;
    std::vector<int> ids;
    for (unsigned i = 0; i < count; ++i) ids.push_back(addVertex(verts[i], color));
    // Ear clipping over counter-clockwise order.
    float area = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Vec2& a = verts[i];
        const Vec2& b = verts[(i + 1) % count];
        // The sum is twice the signed area: the square (0,0), (2,0), (2,2), (0,2) gives 8. A
        // negative sum means clockwise, and the indices are reversed so the ear test below can
        // expect one winding.
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(ids.begin(), ids.end());
    size_t guard = 0;
    while (ids.size() > 3 && guard++ < count * count) {
        bool clipped = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            int ia = ids[(i + ids.size() - 1) % ids.size()], ib = ids[i], ic = ids[(i + 1) % ids.size()];
            Vec2 a = verts_[ia].pos, b = verts_[ib].pos, c = verts_[ic].pos;
            // A corner that bends inwards or is straight cannot be an ear.
            if (cross(a, b, c) <= 0) continue;
            bool inside = false;
            for (int id : ids) {
                if (id == ia || id == ib || id == ic) continue;
                // Cutting off an ear that holds another vertex would cover area outside the
                // polygon.
                if (inTriangle(verts_[id].pos, a, b, c)) { inside = true; break; }
            }
            if (inside) continue;
            addTriangle(ia, ib, ic);
            ids.erase(ids.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fan the rest
    }
    // Normally three indices are left and this adds the final triangle.
    for (size_t i = 1; i + 1 < ids.size(); ++i) addTriangle(ids[0], ids[i], ids[i + 1]);
}

void DrawNode::drawPolygon(const Vec2* verts, unsigned count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!verts || count < 2) return;
    if (fill.a > 0) drawSolidPoly(verts, count, fill);
    if (borderWidth > 0 && border.a > 0)
        for (unsigned i = 0; i < count; ++i)
            drawSegment(verts[i], verts[(i + 1) % count], borderWidth / 2, border);
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len <= 0 || radius <= 0) return;
    // The normal, scaled to radius, gives the two long sides: from (0,0) to (10,0) with radius 0.5
    // they lie at y = 0.5 and y = -0.5. The ends are flat, with no caps.
    Vec2 n(-d.y / len * radius, d.x / len * radius);
    int a = addVertex(from + n, color), b = addVertex(from - n, color);
    int c = addVertex(to + n, color), e = addVertex(to - n, color);
    addTriangle(a, b, c);
    addTriangle(c, b, e);
}

void DrawNode::clear() {
    // Both lists go together, since the indices point into verts_.
    verts_.clear();
    indices_.clear();
    markDirty();
}

void DrawNode::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (r.isNull() || indices_.empty() || displayedOpacity_ == 0) return;
    scratch_.resize(verts_.size());
    float op = displayedOpacity_ / 255.0f;
    for (size_t i = 0; i < verts_.size(); ++i) {
        const Color4F& c = verts_[i].color;
        // Opacity scales alpha alone and is applied afresh on each draw, so a fade leaves the
        // stored shapes untouched: alpha 0.5 at opacity 128 becomes 64.
        scratch_[i] = {verts_[i].pos, {to8(c.r), to8(c.g), to8(c.b), to8(c.a * op)}, {}};
    }
    r.drawTriangles(nodeToWorld, nullptr, scratch_.data(), static_cast<int>(scratch_.size()),
                    indices_.data(), static_cast<int>(indices_.size()), blend_);
}

}  // namespace eng

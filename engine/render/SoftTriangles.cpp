// SoftTriangles.cpp: one triangle at a time, a row at a time: each row's covered run found
// from the edge values at once, its texels stepped without a division a pixel (exact:
// quotient and remainder carried). Triangles are kept small enough for every edge value to
// fit SDL's ints, where SDL's arithmetic is plain.
#include "engine/render/SoftTriangles.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace eng::softtri {

namespace {

constexpr int kFixedBits = 1;  // half pixels
constexpr int kOne = 1 << kFixedBits;
// Within this spread (fixed units) every edge value is below 2^31.
constexpr int kExactSpread = 30000;

struct Point {
    int x = 0, y = 0;
};

int64_t cross(const Point& a, const Point& b, int64_t cx, int64_t cy) {
    return int64_t(b.x - a.x) * (cy - a.y) - int64_t(b.y - a.y) * (cx - a.x);
}

// Pixels on an edge belong to the triangle only on its top or left edges.
bool topLeft(const Point& a, const Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

Point fixedPoint(const Corner& c) { return {static_cast<int>(c.x) * kOne, static_cast<int>(c.y) * kOne}; }

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int wrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

class TriangleRows {
public:
    TriangleRows(const Texture& tex, const Corner& c0, const Corner& c1, const Corner& c2, const Area& within)
        : tex_(tex) {
        const Corner* c[3] = {&c0, &c1, &c2};
        Point s[3];
        for (int i = 0; i < 3; ++i) {
            d_[i] = fixedPoint(*c[i]);
            s[i] = {static_cast<int>(c[i]->u * static_cast<float>(tex.w)), static_cast<int>(c[i]->v * static_cast<float>(tex.h))};
        }
        // SDL keeps a triangle's texels short of its far texture edge: the largest coordinate
        // on each axis is one less (where the texels span any width on it).
        auto pullIn = [&s](int Point::*axis) {
            const int lo = std::min({s[0].*axis, s[1].*axis, s[2].*axis}), hi = std::max({s[0].*axis, s[1].*axis, s[2].*axis});
            if (hi > lo)
                for (Point& p : s)
                    if (p.*axis == hi) --(p.*axis);
        };
        pullIn(&Point::x), pullIn(&Point::y);
        area_ = cross(d_[0], d_[1], d_[2].x, d_[2].y);
        if (area_ == 0) return;
        const bool clockwise = area_ > 0;
        area_ = std::llabs(area_);

        // The box in whole pixels (its far edges not included), cut to the area asked for.
        const int minX = std::min({d_[0].x, d_[1].x, d_[2].x}), maxX = std::max({d_[0].x, d_[1].x, d_[2].x});
        const int minY = std::min({d_[0].y, d_[1].y, d_[2].y}), maxY = std::max({d_[0].y, d_[1].y, d_[2].y});
        x0_ = minX >> kFixedBits, y0_ = minY >> kFixedBits;
        x1_ = x0_ + ((maxX - minX) >> kFixedBits), y1_ = y0_ + ((maxY - minY) >> kFixedBits);
        x0_ = std::max(x0_, within.x), y0_ = std::max(y0_, within.y);
        x1_ = std::min(x1_, within.x + within.w), y1_ = std::min(y1_, within.y + within.h);

        const int dx[3] = {d_[1].y - d_[2].y, d_[2].y - d_[0].y, d_[0].y - d_[1].y};
        const int dy[3] = {d_[2].x - d_[1].x, d_[0].x - d_[2].x, d_[1].x - d_[0].x};
        const int64_t px = int64_t(x0_) * kOne + kOne / 2, py = int64_t(y0_) * kOne + kOne / 2;
        const int64_t at[3] = {cross(d_[1], d_[2], px, py), cross(d_[2], d_[0], px, py), cross(d_[0], d_[1], px, py)};
        const Point* edge[3][2] = {{&d_[1], &d_[2]}, {&d_[2], &d_[0]}, {&d_[0], &d_[1]}};
        for (int i = 0; i < 3; ++i) {
            // Turned the other way round, every value negated (in SDL's wrapping ints).
            const uint32_t sign = clockwise ? 1u : ~0u;
            stepX_[i] = static_cast<int>(static_cast<uint32_t>(dx[i]) * kOne * sign);
            stepY_[i] = static_cast<int>(static_cast<uint32_t>(dy[i]) * kOne * sign);
            row_[i] = static_cast<int>(static_cast<uint32_t>(static_cast<int>(at[i])) * sign);
            bias_[i] = topLeft(*edge[i][0], *edge[i][1], clockwise) ? 0 : -1;
        }
        su0_ = s[0].x - s[2].x, su1_ = s[1].x - s[2].x, sv0_ = s[0].y - s[2].y, sv1_ = s[1].y - s[2].y;
        // The third corner's texel times the area, held as SDL holds it: in an int.
        su2_ = static_cast<int>(s[2].x * area_), sv2_ = static_cast<int>(s[2].y * area_);
    }

    bool empty() const { return area_ == 0 || x0_ >= x1_ || y0_ >= y1_; }
    static bool fits(const Corner& c0, const Corner& c1, const Corner& c2) {
        const Point a = fixedPoint(c0), b = fixedPoint(c1), c = fixedPoint(c2);
        return std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}) < kExactSpread &&
               std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}) < kExactSpread;
    }

    template <typename Sink>
    void draw(std::vector<uint32_t>& line, Sink&& sink) {
        line.resize(static_cast<size_t>(x1_ - x0_));
        for (int y = y0_; y < y1_; ++y) {
            drawRowByRun(y, line, sink);
            for (int i = 0; i < 3; ++i) row_[i] = wrapAdd(row_[i], stepY_[i]);
        }
    }

private:
    uint32_t texel(int64_t u, int64_t v) const {
        const int iu = static_cast<int>(std::clamp<int64_t>(u, 0, tex_.w - 1));
        const int iv = static_cast<int>(std::clamp<int64_t>(v, 0, tex_.h - 1));
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(tex_.pixels) +
                                                 static_cast<ptrdiff_t>(iv) * tex_.pitch)[iu];
    }
    // As SDL finds a texel: the weights' sum divided by the area, towards zero.
    uint32_t texelAt(int64_t a0, int64_t a1) const {
        return texel((a0 * su0_ + a1 * su1_ + su2_) / area_, (a0 * sv0_ + a1 * sv1_ + sv2_) / area_);
    }

    template <typename Sink>
    void drawRowByRun(int y, std::vector<uint32_t>& line, Sink& sink) {
        const int64_t width = x1_ - x0_;
        int64_t lo = 0, hi = width;
        for (int i = 0; i < 3 && lo < hi; ++i) {
            const int64_t c = int64_t(row_[i]) + bias_[i], st = stepX_[i];
            if (st > 0) {
                if (c < 0) lo = std::max(lo, (-c + st - 1) / st);
            } else if (c < 0) {
                hi = 0;
            } else if (st < 0) {
                hi = std::min(hi, c / -st + 1);
            }
        }
        if (lo >= hi) return;
        const int n = static_cast<int>(hi - lo);
        int64_t a0 = int64_t(row_[0]) + lo * stepX_[0], a1 = int64_t(row_[1]) + lo * stepX_[1];
        const int64_t nu = a0 * su0_ + a1 * su1_ + su2_, nv = a0 * sv0_ + a1 * sv1_ + sv2_;
        const int64_t du = int64_t(stepX_[0]) * su0_ + int64_t(stepX_[1]) * su1_;
        const int64_t dv = int64_t(stepX_[0]) * sv0_ + int64_t(stepX_[1]) * sv1_;
        uint32_t* out = line.data();
        if (nu >= 0 && nv >= 0 && nu + (n - 1) * du >= 0 && nv + (n - 1) * dv >= 0) {
            // Quotient and remainder carried along the run: the division's own results.
            int64_t qu = nu / area_, ru = nu % area_, qv = nv / area_, rv = nv % area_;
            const int64_t qdu = floorDiv(du, area_), rdu = du - qdu * area_;
            const int64_t qdv = floorDiv(dv, area_), rdv = dv - qdv * area_;
            for (int x = 0; x < n; ++x) {
                out[x] = texel(qu, qv);
                qu += qdu, ru += rdu, qv += qdv, rv += rdv;
                if (ru >= area_) ru -= area_, ++qu;
                if (rv >= area_) rv -= area_, ++qv;
            }
        } else {
            for (int x = 0; x < n; ++x, a0 += stepX_[0], a1 += stepX_[1]) out[x] = texelAt(a0, a1);
        }
        sink(x0_ + static_cast<int>(lo), y, out, n);
    }

    const Texture& tex_;
    Point d_[3];
    int64_t area_ = 0;
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    int stepX_[3] = {}, stepY_[3] = {}, row_[3] = {}, bias_[3] = {};
    int64_t su0_ = 0, su1_ = 0, sv0_ = 0, sv1_ = 0, su2_ = 0, sv2_ = 0;
};

template <typename Sink>
void drawAll(const Texture& tex, const Corner* corners, const int* idx, int indexCount, const Area& within, Sink&& sink) {
    if (tex.w <= 0 || tex.h <= 0 || !tex.pixels) return;
    thread_local std::vector<uint32_t> line;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        if (!TriangleRows::fits(corners[idx[i]], corners[idx[i + 1]], corners[idx[i + 2]])) continue;
        TriangleRows t(tex, corners[idx[i]], corners[idx[i + 1]], corners[idx[i + 2]], within);
        if (!t.empty()) t.draw(line, sink);
    }
}

}  // namespace

void drawTextured(const Texture& tex, const Corner* corners, const int* idx, int indexCount, const Area& within,
                  SpanSink sink, void* context) {
    drawAll(tex, corners, idx, indexCount, within,
            [&](int x, int y, const uint32_t* px, int n) { sink(context, x, y, px, n); });
}

void drawTextured(const Texture& tex, const Corner* corners, const int* idx, int indexCount, const Area& within,
                  uint32_t* out) {
    drawAll(tex, corners, idx, indexCount, within, [&](int x, int y, const uint32_t* px, int n) {
        std::copy(px, px + n, out + static_cast<ptrdiff_t>(y - within.y) * within.w + (x - within.x));
    });
}

bool drawable(const Corner* corners, const int* idx, int indexCount) {
    for (int i = 0; i + 2 < indexCount; i += 3)
        if (!TriangleRows::fits(corners[idx[i]], corners[idx[i + 1]], corners[idx[i + 2]])) return false;
    return true;
}

bool coversEachPixelOnce(const Corner* corners, const int* idx, int indexCount) {
    if (indexCount == 3) return true;
    if (indexCount != 6) return false;
    // The corners the two share, and each one's other corner.
    int shared[2], count = 0, other[2] = {-1, -1};
    for (int i = 0; i < 3; ++i) {
        bool inSecond = false;
        for (int j = 3; j < 6; ++j) inSecond |= idx[i] == idx[j];
        if (inSecond && count < 2) shared[count++] = idx[i];
        else if (!inSecond) other[0] = idx[i];
    }
    for (int j = 3; j < 6; ++j)
        if (idx[j] != shared[0] && (count < 2 || idx[j] != shared[1])) other[1] = idx[j];
    if (count != 2 || other[0] < 0 || other[1] < 0 || shared[0] == shared[1]) return false;
    const Point a = fixedPoint(corners[shared[0]]), b = fixedPoint(corners[shared[1]]);
    const Point p = fixedPoint(corners[other[0]]), q = fixedPoint(corners[other[1]]);
    const int64_t sp = cross(a, b, p.x, p.y), sq = cross(a, b, q.x, q.y);
    return (sp > 0 && sq < 0) || (sp < 0 && sq > 0);
}

}  // namespace eng::softtri

// DrawNode.h: solid shapes recorded as triangles: circles, rectangles, polygons, lines.
#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace eng {

class DrawNode : public Node {
public:
    static Ptr<DrawNode> create();
    const char* getClassName() const override { return "DrawNode"; }

    void drawDot(Vec2 center, float radius, const Color4F& color);
    // A filled circle of the given number of segments (at least 3), turned by angle radians.
    void drawSolidCircle(Vec2 center, float radius, float angle, unsigned segments, const Color4F& color);
    // A circle's outline of one design unit; optionally a line from the centre to angle.
    void drawCircle(Vec2 center, float radius, float angle, unsigned segments, bool lineToCenter,
                    const Color4F& color);
    void drawSolidRect(Vec2 origin, Vec2 destination, const Color4F& color);
    // Outline of one design unit.
    void drawRect(Vec2 origin, Vec2 destination, const Color4F& color);
    // Any simple polygon (convex or not, either winding).
    void drawSolidPoly(const Vec2* verts, unsigned count, const Color4F& color);
    void drawPolygon(const Vec2* verts, unsigned count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    // A thick line: radius is half its width.
    void drawSegment(Vec2 from, Vec2 to, float radius, const Color4F& color);
    void drawLine(Vec2 from, Vec2 to, const Color4F& color) { drawSegment(from, to, 0.5f, color); }
    void clear();
    bool isEmpty() const { return indices_.empty(); }
    void setBlendMode(BlendMode b) { blend_ = b; markDirty(); }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    DrawNode() = default;
    int addVertex(Vec2 p, const Color4F& c);
    void addTriangle(int a, int b, int c) { indices_.insert(indices_.end(), {a, b, c}); }

    struct Stored {
        Vec2 pos;
        Color4F color;
    };
    std::vector<Stored> verts_;
    std::vector<int> indices_;
    std::vector<Vertex> scratch_;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace eng

// ProgressTimer.cpp: the bar covers (1 - rate) + rate * p of each axis, centred on the
// midpoint and pushed back inside the sprite.
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cstdio>

namespace eng {

// Draws the part of a sprite's frame that a percentage calls for. The sprite is held only as a
// source: draw() reads its frame, tint and opacity and issues the quad itself. Setters change the
// state and mark the node dirty; draw() then asks visibleFraction() for the shown part and cuts
// both the local rectangle and the texture rectangle to it.
ProgressTimer::ProgressTimer() {
    anchor_ = Vec2(0.5f, 0.5f);
    cascadeOpacity_ = true;
}

Ptr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    Ptr<ProgressTimer> p(new ProgressTimer());
    p->setSprite(sprite);
    return p;
}

void ProgressTimer::describe(NodeFields& out) const {
    Node::describe(out);
    char buf[32];
    snprintf(buf, sizeof buf, "%g", percent_);
    out["percentage"] = buf;
    if (sprite_) out["frame"] = sprite_->getFrameName();
}

// The content size is taken over at this moment and scales the visible fraction in draw(). Null
// clears the sprite, keeps the old size and leaves draw() with nothing to do.
void ProgressTimer::setSprite(Sprite* s) {
    sprite_ = s;
    if (s) setContentSize(s->getContentSize());
    markDirty();
}

void ProgressTimer::setPercentage(float p) {
    p = std::clamp(p, 0.0f, 100.0f);
    // Compared after clamping, so going from 100 to 150 marks nothing dirty.
    if (p != percent_) markDirty();
    percent_ = p;
}

Rect ProgressTimer::visibleFraction() const {
    float a = percent_ / 100.0f;
    auto axis = [a](float mid, float rate, float& lo, float& hi) {
        // A rate of 0 gives half = 0.5, the full axis at any percentage; a rate of 1 lets the
        // length follow the percentage.
        float half = ((1 - rate) + a * rate) / 2;
        lo = mid - half, hi = mid + half;
        // The part that sticks out is moved to the other side, so the length is kept. Midpoint 0,
        // rate 1 and 25% give -0.125..0.125, which becomes 0..0.25.
        if (lo < 0) hi -= lo, lo = 0;
        if (hi > 1) lo -= hi - 1, hi = 1;
        lo = std::max(0.0f, lo);
    };
    float x0, x1, y0, y1;
    axis(std::clamp(midpoint_.x, 0.0f, 1.0f), std::clamp(rate_.x, 0.0f, 1.0f), x0, x1);
    axis(std::clamp(midpoint_.y, 0.0f, 1.0f), std::clamp(rate_.y, 0.0f, 1.0f), y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!sprite_ || r.isNull() || displayedOpacity_ == 0) return;
    SpriteFrame* f = sprite_->getSpriteFrame();
    if (!f) return;
    Color3B sc = sprite_->getColor();
    Color4B color{static_cast<uint8_t>(sc.r * displayedColor_.r / 255), static_cast<uint8_t>(sc.g * displayedColor_.g / 255),
                  static_cast<uint8_t>(sc.b * displayedColor_.b / 255),
                  static_cast<uint8_t>(sprite_->getOpacity() * displayedOpacity_ / 255)};
    Rect t = f->getTrimmedRectInContent();
    TexQuad q;
    q.texture = f->getTexture();
    q.color = color;
    // These cases are drawn whole or, at 0%, not at all; the cutting below assumes an unturned
    // source rectangle.
    if (type_ == Type::RADIAL || f->isRotated()) {
        q.local = t;
        q.src = f->getRectInPixels();
        q.rotated = f->isRotated();
        if (percent_ > 0) r.drawQuad(nodeToWorld, q);
        return;
    }
    Rect frac = visibleFraction();
    // The fraction refers to the untrimmed content, so it is intersected with the trimmed image; a
    // bar still inside the transparent margin draws nothing.
    float x0 = std::max(t.getMinX(), frac.getMinX() * size_.width);
    float x1 = std::min(t.getMaxX(), frac.getMaxX() * size_.width);
    float y0 = std::max(t.getMinY(), frac.getMinY() * size_.height);
    float y1 = std::min(t.getMaxY(), frac.getMaxY() * size_.height);
    if (x1 <= x0 || y1 <= y0 || t.size.width <= 0 || t.size.height <= 0) return;
    const Rect& s = f->getRectInPixels();
    float u0 = s.origin.x + (x0 - t.getMinX()) / t.size.width * s.size.width;
    float u1 = s.origin.x + (x1 - t.getMinX()) / t.size.width * s.size.width;
    // Local y runs upwards and texture y downwards, so the top edge y1 gives the smaller v0.
    float v0 = s.origin.y + (t.getMaxY() - y1) / t.size.height * s.size.height;
    float v1 = s.origin.y + (t.getMaxY() - y0) / t.size.height * s.size.height;
    q.local = Rect(x0, y0, x1 - x0, y1 - y0);
    q.src = Rect(u0, v0, u1 - u0, v1 - v0);
    r.drawQuad(nodeToWorld, q);
}

}  // namespace eng

// ProgressTimer.h: shows a part of a sprite growing with a percentage (bar type).
#pragma once
#include "engine/nodes/Sprite.h"

namespace eng {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };
    static Ptr<ProgressTimer> create(Sprite* sprite);
    const char* getClassName() const override { return "ProgressTimer"; }
    void describe(NodeFields& out) const override;

    void setSprite(Sprite* s);
    Sprite* getSprite() const { return sprite_.get(); }
    // Only the bar type is drawn as a part; a radial timer shows the whole sprite.
    void setType(Type t) { type_ = t; markDirty(); }
    Type getType() const { return type_; }
    // Where the bar grows from (0..1 of the sprite); (0, y) grows rightwards.
    void setMidpoint(Vec2 m) { midpoint_ = m; markDirty(); }
    Vec2 getMidpoint() const { return midpoint_; }
    // Which axes the bar changes along: (1, 0) horizontal, (0, 1) vertical.
    void setBarChangeRate(Vec2 r) { rate_ = r; markDirty(); }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p) override;
    float getPercentage() const override { return percent_; }

    // The shown part of the content rectangle, as fractions (min, max), for tests.
    Rect visibleFraction() const;

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    ProgressTimer();
    Ptr<Sprite> sprite_;
    Type type_ = Type::BAR;
    Vec2 midpoint_{0.5f, 0.5f}, rate_{1, 1};
    float percent_ = 0;
};

}  // namespace eng

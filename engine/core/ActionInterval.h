// ActionInterval.h: actions over time on one property: move, scale, rotate, fade, tint, delay,
// Bezier paths and progress.
//
// Moves and Bezier paths stack: a change made to the position by someone else while they run
// (another move, a drag) is kept and added to. Every action lands exactly on its end value.
#pragma once
#include "engine/core/Action.h"
#include "engine/core/Types.h"

namespace eng {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, end_, prev_, offset_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    Vec2 dest_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    float byX_ = 1, byY_ = 1;
};

// Turns the short way round to the given angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float dest_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float by_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& c) { return create(duration, c.r, c.g, c.b); }
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
};

struct ccBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Cubic Bezier relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const ccBezierConfig& c);
    BezierBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ccBezierConfig config_;  // relative to start_ while running
    Vec2 start_, prev_, offset_;
};

// Cubic Bezier to absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const ccBezierConfig& c);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    ccBezierConfig absolute_;
};

// Drives Node::setPercentage from the current percentage (or `from`) to `to`.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float from_ = 0, to_ = 0;
    bool fromCurrent_ = false;
};

class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
};

}  // namespace eng

// ScrollBar.h: the thin position indicator a scroll view shows while it moves.
#pragma once
#include "engine/core/Node.h"

namespace eng {

class ScrollBar : public Node {
public:
    static Ptr<ScrollBar> create();
    const char* getClassName() const override { return "ScrollBar"; }
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    ScrollBar() = default;
};

}  // namespace eng

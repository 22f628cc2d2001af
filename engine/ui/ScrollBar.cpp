// ScrollBar.cpp: a solid rounded-off bar drawn as one untextured quad.
#include "engine/ui/ScrollBar.h"

#include "engine/render/Renderer.h"

namespace eng {

// Draws a plain bar whose size, place and opacity are set by its scroll view; it starts
// transparent and is skipped while it stays so.
Ptr<ScrollBar> ScrollBar::create() {
    Ptr<ScrollBar> b(new ScrollBar());
    b->setColor({52, 65, 85});
    b->setOpacity(0);
    return b;
}

void ScrollBar::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (r.isNull() || getDisplayedOpacity() == 0) return;
    TexQuad q;
    q.local = Rect(0, 0, size_.width, size_.height);
    const Color3B& c = getDisplayedColor();
    // Full opacity draws at alpha 150, and lower values scale with it: 128 gives 75.
    q.color = {c.r, c.g, c.b, static_cast<uint8_t>(getDisplayedOpacity() * 150 / 255)};
    r.drawQuad(nodeToWorld, q);
}

}  // namespace eng

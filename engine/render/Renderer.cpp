// Renderer.cpp: the view taken from the director.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace eng {

// Each axis's scale is the length of its transformed unit vector, so a turned view keeps its
// scale: a = 0, b = 2, c = -2, d = 0 gives 2. A transform collapsed to zero gives 1, not 0.
float Renderer::getPixelScale() const {
    float sx = std::sqrt(designToFrame_.a * designToFrame_.a + designToFrame_.b * designToFrame_.b);
    float sy = std::sqrt(designToFrame_.c * designToFrame_.c + designToFrame_.d * designToFrame_.d);
    float s = std::max(sx, sy);
    return s > 0 ? s : 1.0f;
}

bool Renderer::prepare(Node& root, bool bakes, long labelBudget, long bakePixelBudget) {
    if (isNull()) return true;
    if (!fixedView_) pullDirectorView();
    preparing_ = true;
    preparingBakes_ = bakes;
    prepareReady_ = true;
    prepareBudget_ = kPrepareBytes;
    labelBudget_ = labelBudget;
    bakeBudget_ = bakePixelBudget;
    prepareComplete_ = true;
    root.visit(*this, AffineTransform(), true);
    preparing_ = preparingBakes_ = false;
    labelBudget_ = -1;
    bakeBudget_ = -1;
    // finishPrepare stands first so that it runs even when the walk has already cleared
    // prepareReady_; the other way round, && would skip the loading.
    const bool tiles = finishPrepare() && prepareReady_;
    return tiles && prepareComplete_;
}

bool Renderer::takeBudget(long& budget, long cost) {
    if (!preparing_ || budget < 0) return true;
    // The first item of a call is taken whatever its cost, so every call gets further.
    if (budget == 0) {
        prepareComplete_ = false;
        return false;
    }
    // Stopped at 0 because a negative budget means no limit: 100 less a cost of 160 leaves 0, and
    // the next item is refused.
    budget = std::max(0L, budget - cost);
    return true;
}

bool Renderer::takeLabelBudget(long cost) { return takeBudget(labelBudget_, cost); }

bool Renderer::takeBakeBudget(long pixels) { return takeBudget(bakeBudget_, pixels); }

void Renderer::pullDirectorView() { designToFrame_ = Director::getInstance()->getDesignToFrameTransform(); }

}  // namespace eng

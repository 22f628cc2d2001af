// SpriteFrame.cpp: frame geometry in pixels and in design units.
#include "engine/render/SpriteFrame.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace eng {

namespace {
// Builds frames from a texture region and works out their geometry. Sizes stay in pixels and are
// divided by the content scale only when asked for, so a changed scale needs no rebuilt frame. A
// scale of zero or less counts as 1, keeping those divisions defined.
float contentScale() {
    float csf = Director::getInstance()->getContentScaleFactor();
    return csf > 0 ? csf : 1.0f;
}
}  // namespace

Ptr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                     Size originalSize) {
    if (!texture) return nullptr;
    Ptr<SpriteFrame> f(new SpriteFrame());
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // Reads rect_ and rotated_, so both must be set first: a rotated 20x50 region without a given
    // size yields 50x20.
    f->original_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize
                                                                        : f->getTrimmedSizeInPixels();
    return f;
}

Ptr<SpriteFrame> SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return create(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                static_cast<float>(texture->getPixelsHigh())));
}

Size SpriteFrame::getOriginalSize() const {
    float s = contentScale();
    return {original_.width / s, original_.height / s};
}

Rect SpriteFrame::getTrimmedRectInContent() const {
    float s = contentScale();
    Size t = getTrimmedSizeInPixels();
    // Original 100 wide, trimmed 60, offset 5: x = 20 + 5 = 25, or 12.5 at scale 2.
    float x = (original_.width - t.width) / 2 + offset_.x;
    float y = (original_.height - t.height) / 2 + offset_.y;
    return Rect(x / s, y / s, t.width / s, t.height / s);
}

void SpriteFrame::collectUnder(const Node& root, std::vector<const SpriteFrame*>& out) {
    // A null or other-typed reference adds nothing, yet the children are still visited. The
    // pointers collected do not keep their frames alive.
    if (auto* f = dynamic_cast<const SpriteFrame*>(root.getSpriteFrameRef()))
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    for (const Ptr<Node>& child : root.getChildren()) collectUnder(*child, out);
}

}  // namespace eng

// Sprite.cpp: one quad of the frame's trimmed image inside the untrimmed content rectangle.
#include "engine/services/MissingAssets.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

// Shows one frame as a textured quad, or as a grid of tiles when repeating is on. The factories
// create an empty sprite and return null if its init method fails; init methods and setters alike
// end in setSpriteFrame(SpriteFrame*), which stores the frame, its name and its size together.
// Callers that want another name or content size must therefore set it afterwards. draw() reads
// that state and hands the tiled case to drawRepeated().
Sprite::Sprite() {
    anchor_ = Vec2(0.5f, 0.5f);
    cascadeOpacity_ = true;
}

Ptr<Sprite> Sprite::create() { return Ptr<Sprite>(new Sprite()); }

Ptr<Sprite> Sprite::create(const std::string& file) {
    Ptr<Sprite> s(new Sprite());
    return s->initWithFile(file) ? s : nullptr;
}

Ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    Ptr<Sprite> s(new Sprite());
    return s->initWithSpriteFrameName(name) ? s : nullptr;
}

Ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Ptr<Sprite> s(new Sprite());
    return s->initWithSpriteFrame(frame) ? s : nullptr;
}

Ptr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Ptr<Sprite> s(new Sprite());
    s->setSpriteFrame(SpriteFrame::createWithTexture(texture).get());
    // Replaces the name that setSpriteFrame() has just copied from the frame, so dumps show the
    // texture's path.
    s->frameName_ = texture->getPath();
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    // The file is tried first and the name is looked up as a sprite frame only when that fails, so
    // a name found in neither place is noted as a missing sprite frame.
    if (Texture2D* t = TextureCache::getInstance()->addImage(file)) {
        setSpriteFrame(SpriteFrame::createWithTexture(t).get());
        frameName_ = file;
        return true;
    }
    return initWithSpriteFrameName(file);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // An empty name fails without being noted. The null frame then makes initWithSpriteFrame()
    // return false.
    if (!frame && !name.empty()) MissingAssets::note("sprite frame", name);
    return initWithSpriteFrame(frame);
}

void Sprite::describe(NodeFields& out) const {
    Node::describe(out);
    out["frame"] = frameName_;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    frameName_ = frame->getName();
    // Runs on every change of frame, so a size set by hand, such as the area for a repeated
    // texture, is lost and has to be set again.
    setContentSize(frame->getOriginalSize());
    markDirty();
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) return false;
    setSpriteFrame(f);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    setSpriteFrame(SpriteFrame::createWithTexture(texture).get());
    frameName_ = texture->getPath();
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    setTexture(t);
    // Overrides the texture path stored by the call above with the name the caller used.
    frameName_ = file;
    return true;
}

// A Ref that is not a SpriteFrame becomes null and leaves the picture as it is.
void Sprite::setSpriteFrameRef(Ref* frame) { setSpriteFrame(dynamic_cast<SpriteFrame*>(frame)); }

void Sprite::setFlippedX(bool f) {
    if (flipX_ != f) markDirty();
    flipX_ = f;
}

void Sprite::setFlippedY(bool f) {
    if (flipY_ != f) markDirty();
    flipY_ = f;
}

void Sprite::setBlendMode(BlendMode b) {
    blend_ = b;
    markDirty();
}

void Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!frame_ || r.isNull()) return;
    // An invisible frame is skipped only under normal blending; other modes still draw it.
    if (frame_->isInvisible() && blend_ == BlendMode::Normal) return;
    TexQuad q;
    q.texture = frame_->getTexture();
    q.local = frame_->getTrimmedRectInContent();
    // The trimmed image keeps its place relative to the flipped original.
    if (flipX_) q.local.origin.x = size_.width - q.local.getMaxX();
    // In a content height of 100, an image at 10..40 moves to 60..90, so its margin of 10 changes
    // sides.
    if (flipY_) q.local.origin.y = size_.height - q.local.getMaxY();
    q.src = frame_->getRectInPixels();
    q.rotated = frame_->isRotated();
    q.opaque = frame_->isOpaque();
    q.flipX = flipX_;
    q.flipY = flipY_;
    q.color = {displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_};
    q.blend = blend_;
    // Tiles are cut along unturned source axes, so a rotated frame is drawn as a single quad
    // instead.
    if (repeat_ && !q.rotated) {
        drawRepeated(r, nodeToWorld, q);
        return;
    }
    r.drawQuad(nodeToWorld, q);
}

// q comes by value as a template: tint, flips and blend stay the same, and each tile replaces only
// the two rectangles.
void Sprite::drawRepeated(Renderer& r, const AffineTransform& nodeToWorld, TexQuad q) {
    Size tile = frame_->getOriginalSize();
    // The loops step by the tile size and would not end with a step of zero.
    if (tile.width <= 0 || tile.height <= 0) return;
    const Rect src = frame_->getRectInPixels();
    // Texture pixels per design unit, used to cut the source in step with a partial tile.
    float sx = src.size.width / tile.width, sy = src.size.height / tile.height;
    // Whole tiles from the top-left; the last row and column are cut.
    for (float top = size_.height; top > 0; top -= tile.height) {
        // A height of 100 with tiles of 40 gives tops at 100, 60 and 20 and heights of 40, 40 and
        // 20.
        float h = std::min(tile.height, top);
        for (float left = 0; left < size_.width; left += tile.width) {
            float w = std::min(tile.width, size_.width - left);
            q.local = Rect(left, top - h, w, h);
            // The source keeps its top-left corner, so a cut tile loses its right or bottom part.
            q.src = Rect(src.origin.x, src.origin.y, w * sx, h * sy);
            r.drawQuad(nodeToWorld, q);
        }
    }
}

}  // namespace eng

// Scale9Sprite.cpp: nine quads; corners are shrunk evenly when the size is too small for them.
#include "engine/nodes/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {
// Draws a frame as a three by three grid whose corners keep their size while the rest stretches.
// The centre is stored as fractions of the image; slices() turns it into cut lines, in texture
// pixels for the source and in design units for the node, and draw() and pieceRects() both build
// on those lines. The content scale factor converts between the two units, with 1 standing in for
// a factor that is not positive, so the divisions stay valid. A frame must be set before cap
// insets, which are measured against its size.
float csf() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}
}  // namespace

Scale9Sprite::Scale9Sprite() {
    anchor_ = Vec2(0.5f, 0.5f);
    cascadeOpacity_ = true;
}

Ptr<Scale9Sprite> Scale9Sprite::create(const std::string& fileOrFrame) {
    // An image file wins over a sprite frame of the same name. The new frame is given the file
    // name because setSpriteFrame() copies the frame's name for describe().
    if (Texture2D* t = TextureCache::getInstance()->addImage(fileOrFrame)) {
        Ptr<SpriteFrame> f = SpriteFrame::createWithTexture(t);
        f->setName(fileOrFrame);
        return createWithSpriteFrame(f.get());
    }
    return createWithSpriteFrameName(fileOrFrame);
}

Ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    // An unknown name arrives here as null, so the name-based factories return null as well.
    if (!frame) return nullptr;
    Ptr<Scale9Sprite> s(new Scale9Sprite());
    s->setSpriteFrame(frame);
    return s;
}

void Scale9Sprite::describe(NodeFields& out) const {
    Node::describe(out);
    out["frame"] = frameName_;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Read before frame_ is replaced: only the first frame sets the content size. Later frames are
    // stretched to the size already in use, unlike in Sprite, where each frame resets it.
    bool first = !frame_;
    frame_ = frame;
    frameName_ = frame->getName();
    if (first) setContentSize(getOriginalSize());
    markDirty();
}

bool Scale9Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) return false;
    setSpriteFrame(f);
    return true;
}

// A Ref of another type casts to null, which setSpriteFrame() ignores, keeping the current frame.
void Scale9Sprite::setSpriteFrameRef(Ref* frame) { setSpriteFrame(dynamic_cast<SpriteFrame*>(frame)); }

void Scale9Sprite::setCenterRectNormalized(const Rect& r) {
    centre_ = r;
    markDirty();
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    Size o = getOriginalSize();
    // Without a frame there is no size to divide by, and the old centre stays.
    if (o.width <= 0 || o.height <= 0) return;
    // An image 30 units wide with insets at x 10, width 10 stores 1/3 and 1/3. Since fractions are
    // kept, a later frame of another size gets its cuts in proportion.
    setCenterRectNormalized(Rect(insets.origin.x / o.width, insets.origin.y / o.height,
                                 insets.size.width / o.width, insets.size.height / o.height));
}

Size Scale9Sprite::getOriginalSize() const {
    if (!frame_) return {};
    Size t = frame_->getTrimmedSizeInPixels();
    return {t.width / csf(), t.height / csf()};
}

// Needs a frame; both callers check for one first.
void Scale9Sprite::slices(float cols[4], float rows[4], float scols[4], float srows[4]) const {
    Size px = frame_->getTrimmedSizeInPixels();
    const Rect& src = frame_->getRectInPixels();
    float s = csf();
    // Cuts are rounded to whole texture pixels, so a slice does not begin inside a pixel. With the
    // default thirds, 32 pixels split into 11, 11 and 10.
    float lpx = std::round(centre_.origin.x * px.width);
    float cpx = std::round(centre_.size.width * px.width);
    float tpx = std::round(centre_.origin.y * px.height);
    float mpx = std::round(centre_.size.height * px.height);
    // The last column and row take what remains, so rounding loses no pixel; a centre reaching
    // past the edge leaves them 0.
    float rpx = std::max(0.0f, px.width - lpx - cpx), bpx = std::max(0.0f, px.height - tpx - mpx);
    // Source columns left to right, rows top to bottom (texture pixels).
    scols[0] = src.origin.x, scols[1] = src.origin.x + lpx, scols[2] = scols[1] + cpx,
    scols[3] = src.origin.x + px.width;
    srows[0] = src.origin.y, srows[1] = src.origin.y + tpx, srows[2] = srows[1] + mpx,
    srows[3] = src.origin.y + px.height;
    // Local columns left to right, rows bottom to top (design units).
    float L = lpx / s, R = rpx / s, B = bpx / s, T = tpx / s;
    float W = size_.width, H = size_.height;
    // Both borders shrink by one factor and then meet exactly: L = R = 20 in a width of 30 gives
    // 15 and 15, with a middle column of 0. The second test keeps the division away from zero.
    if (L + R > W && L + R > 0) {
        float k = W / (L + R);
        L *= k, R *= k;
    }
    if (B + T > H && B + T > 0) {
        float k = H / (B + T);
        B *= k, T *= k;
    }
    cols[0] = 0, cols[1] = L, cols[2] = W - R, cols[3] = W;
    rows[0] = 0, rows[1] = B, rows[2] = H - T, rows[3] = H;
}

void Scale9Sprite::pieceRects(Rect out[9]) const {
    // Without a frame the caller's array is left untouched.
    if (!frame_) return;
    float cols[4], rows[4], scols[4], srows[4];
    slices(cols, rows, scols, srows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = Rect(cols[c], rows[r], cols[c + 1] - cols[c], rows[r + 1] - rows[r]);
}

void Scale9Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!frame_ || r.isNull() || displayedOpacity_ == 0) return;
    if (frame_->isRotated()) {
        // Turned atlas regions are not sliced: stretched whole.
        TexQuad q;
        q.texture = frame_->getTexture();
        q.local = Rect(0, 0, size_.width, size_.height);
        q.src = frame_->getRectInPixels();
        q.rotated = true;
        q.flipX = flipX_, q.flipY = flipY_;
        q.color = {displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_};
        r.drawQuad(nodeToWorld, q);
        return;
    }
    float cols[4], rows[4], scols[4], srows[4];
    slices(cols, rows, scols, srows);
    for (int ri = 0; ri < 3; ++ri) {
        for (int ci = 0; ci < 3; ++ci) {
            float w = cols[ci + 1] - cols[ci], h = rows[ri + 1] - rows[ri];
            // Borders that were shrunk to meet leave an empty middle, which needs no quad.
            if (w <= 0 || h <= 0) continue;
            // Flipping takes two steps: the source column is swapped here, and q.flipX below
            // mirrors the image inside the piece. With only one of them the pieces would not join
            // into a mirrored picture.
            int sc = flipX_ ? 2 - ci : ci;
            // Local row 0 is the bottom, source row 2 is the bottom.
            int sr = flipY_ ? ri : 2 - ri;
            float sw = scols[sc + 1] - scols[sc], sh = srows[sr + 1] - srows[sr];
            // A centre touching the image edge has no source pixels on that side, so that piece is
            // left out.
            if (sw <= 0 || sh <= 0) continue;
            TexQuad q;
            q.texture = frame_->getTexture();
            q.local = Rect(cols[ci], rows[ri], w, h);
            q.src = Rect(scols[sc], srows[sr], sw, sh);
            q.flipX = flipX_, q.flipY = flipY_;
            q.opaque = frame_->isOpaque();
            q.color = {displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_};
            r.drawQuad(nodeToWorld, q);
        }
    }
}

}  // namespace eng

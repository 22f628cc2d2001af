// Scale9Sprite.h: a nine-slice sprite: corners keep their size, edges and centre stretch.
#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class Scale9Sprite : public Node {
public:
    // An image file, or a sprite frame of that name.
    static Ptr<Scale9Sprite> create(const std::string& fileOrFrame);
    static Ptr<Scale9Sprite> createWithSpriteFrameName(const std::string& name);
    static Ptr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame);

    const char* getClassName() const override { return "Scale9Sprite"; }
    void describe(NodeFields& out) const override;

    void setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setSpriteFrameRef(Ref* frame) override;
    Ref* getSpriteFrameRef() const override { return frame_.get(); }

    // The stretching centre as a fraction of the image (x, y from its top-left; w, h);
    // the default is the middle third.
    void setCenterRectNormalized(const Rect& r);
    const Rect& getCenterRectNormalized() const { return centre_; }
    // The same in design units of the original image (x, y from its top-left).
    void setCapInsets(const Rect& insets);
    // The drawn size (the content size).
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return size_; }
    // The image's own size in design units.
    Size getOriginalSize() const;

    void setFlippedX(bool f) { flipX_ = f; markDirty(); }
    void setFlippedY(bool f) { flipY_ = f; markDirty(); }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // Local rectangles of the nine pieces (row-major from the bottom-left), for tests.
    void pieceRects(Rect out[9]) const;

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    Scale9Sprite();
    void slices(float cols[4], float rows[4], float scols[4], float srows[4]) const;

    Ptr<SpriteFrame> frame_;
    std::string frameName_;
    Rect centre_{1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3};
    bool flipX_ = false, flipY_ = false;
};

}  // namespace eng

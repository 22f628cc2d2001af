// SpriteFrame.h: a named region of a texture, with the trimming and rotation of its atlas.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include <vector>

#include "engine/render/Texture2D.h"

namespace eng {

class Node;

class SpriteFrame : public Ref {
public:
    // rect: region as stored in the texture (pixels, top-left origin); when rotated it holds
    // the image turned 90 degrees clockwise, so its width is the image's height.
    // offset: centre of the trimmed image from the centre of the original (pixels, y up).
    // originalSize: the untrimmed image (pixels).
    static Ptr<SpriteFrame> create(Texture2D* texture, const Rect& rect, bool rotated = false,
                                   Vec2 offset = {}, Size originalSize = {});
    // The whole texture.
    static Ptr<SpriteFrame> createWithTexture(Texture2D* texture);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offset_; }
    const Size& getOriginalSizeInPixels() const { return original_; }
    // The trimmed image's size in pixels (unrotated).
    Size getTrimmedSizeInPixels() const {
        return rotated_ ? Size(rect_.size.height, rect_.size.width) : rect_.size;
    }
    // Original size in design units (pixels / content scale factor).
    Size getOriginalSize() const;
    // Where the trimmed image sits inside the original, in design units (y up).
    Rect getTrimmedRectInContent() const;
    // Every pixel of the region fully opaque: drawn untinted it is a plain copy.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    // No pixel above one step of alpha (a touch area's fill): blended normally it changes
    // nothing, so it is not drawn.
    bool isInvisible() const { return invisible_; }
    void setInvisible(bool i) { invisible_ = i; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    // The frames the nodes of a subtree show, hidden ones too (a screen built ahead of use),
    // each once, in tree order.
    static void collectUnder(const Node& root, std::vector<const SpriteFrame*>& out);

private:
    SpriteFrame() = default;
    Ptr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    bool opaque_ = false;
    bool invisible_ = false;
    Vec2 offset_;
    Size original_;
    std::string name_;
};

}  // namespace eng

// Sprite.h: a textured rectangle from an image file or a sprite frame; flips, tint, opacity.
#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class Sprite : public Node {
public:
    static Ptr<Sprite> create();
    // An image file found through FileUtils (a sprite frame of that name when no file is).
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& name);
    static Ptr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static Ptr<Sprite> createWithTexture(Texture2D* texture);

    bool initWithFile(const std::string& file);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    const char* getClassName() const override { return "Sprite"; }
    void describe(NodeFields& out) const override;

    // Changes the picture; the content size becomes the frame's original size.
    void setSpriteFrame(SpriteFrame* frame);
    // False (and nothing changes) when the cache has no frame of that name.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The hook frame animations use: a SpriteFrame passed as a Ref.
    void setSpriteFrameRef(Ref* frame) override;
    Ref* getSpriteFrameRef() const override { return frame_.get(); }
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // The whole of a texture (or an image file) as the picture.
    void setTexture(Texture2D* texture);
    bool setTexture(const std::string& file);
    // When on, the picture is repeated from the top-left to fill the content size (a repeated
    // texture); set the content size after the frame.
    void setTextureRepeated(bool on) { repeat_ = on; markDirty(); }
    bool isTextureRepeated() const { return repeat_; }
    // A name for dumps: the frame name or the file.
    const std::string& getFrameName() const { return frameName_; }

    void setFlippedX(bool f);
    void setFlippedY(bool f);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendMode(BlendMode b);
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    void drawRepeated(Renderer& r, const AffineTransform& nodeToWorld, TexQuad q);
    Ptr<SpriteFrame> frame_;
    std::string frameName_;
    bool flipX_ = false, flipY_ = false;
    bool repeat_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace eng

// ImageView.h: a picture widget (plain or nine-slice) that can take touches.
#pragma once
#include "engine/ui/UiImage.h"
#include "engine/ui/Widget.h"

namespace eng {

class ImageView : public Widget {
public:
    static Ptr<ImageView> create();
    // Null when the picture cannot be loaded.
    static Ptr<ImageView> create(const std::string& image, TextureResType type = TextureResType::LOCAL);
    const char* getClassName() const override { return "ImageView"; }
    void describe(NodeFields& out) const override;

    bool loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);
    void setCenterRectNormalized(const Rect& r);
    // An explicit size stretches the picture (nine-slice: resizes it); otherwise the widget
    // takes the picture's size.
    void setContentSize(const Size& s) override;
    void ignoreContentAdaptWithSize(bool ignore);
    Node* getVirtualRenderer() const { return image_.get(); }
    const std::string& getTextureFile() const { return file_; }

protected:
    ImageView() = default;
    void relayout();

    Ptr<Node> image_;
    std::string file_;
    TextureResType type_ = TextureResType::LOCAL;
    bool scale9_ = false;
    bool customSize_ = false;
    Rect capInsets_;
    bool hasCapInsets_ = false;
    Rect centre_;
    bool hasCentre_ = false;
};

}  // namespace eng

// ImageView.cpp: picture loading and sizing for the image widget.
#include "engine/ui/ImageView.h"

namespace eng {

// Shows one picture as a child node and keeps its size and the widget's in step. Loading swaps the
// child and applies the remembered insets and centre again. Loads and size changes both end in
// relayout, where customSize_ decides whether the picture follows the widget or the widget the
// picture.
Ptr<ImageView> ImageView::create() {
    Ptr<ImageView> v(new ImageView());
    return v->init() ? v : nullptr;
}

Ptr<ImageView> ImageView::create(const std::string& image, TextureResType type) {
    Ptr<ImageView> v(new ImageView());
    if (!v->init() || !v->loadTexture(image, type)) return nullptr;
    return v;
}

void ImageView::describe(NodeFields& out) const {
    Widget::describe(out);
    out["image"] = file_;
}

bool ImageView::loadTexture(const std::string& image, TextureResType type) {
    Ptr<Node> img = ui_image::load(image, type, scale9_);
    if (!img) return false;
    // Reached only once the new picture has loaded, so a failed load leaves the old picture and
    // file name in place.
    if (image_) Node::removeChild(image_.get(), true);
    image_ = img;
    file_ = image;
    type_ = type;
    if (hasCapInsets_) ui_image::setCapInsets(image_.get(), capInsets_);
    if (hasCentre_) ui_image::setCenterRectNormalized(image_.get(), centre_);
    image_->setAnchorPoint(Vec2(0.5f, 0.5f));
    Node::addChild(image_.get(), -1);
    relayout();
    return true;
}

void ImageView::setScale9Enabled(bool enabled) {
    if (scale9_ == enabled) return;
    scale9_ = enabled;
    if (!file_.empty()) loadTexture(file_, type_);
}

void ImageView::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    hasCapInsets_ = true;
    ui_image::setCapInsets(image_.get(), insets);
}

void ImageView::setCenterRectNormalized(const Rect& r) {
    centre_ = r;
    hasCentre_ = true;
    ui_image::setCenterRectNormalized(image_.get(), r);
}

void ImageView::setContentSize(const Size& s) {
    customSize_ = true;
    Widget::setContentSize(s);
    relayout();
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    customSize_ = !ignore;
    relayout();
}

void ImageView::relayout() {
    if (!image_) return;
    // Goes to the base directly, as the override here would mark the size as custom.
    if (!customSize_) Widget::setContentSize(ui_image::naturalSize(image_.get()));
    ui_image::fit(image_.get(), customSize_ ? size_ : Size());
    // size_ now holds the natural size, and a nine-slice is fitted to it explicitly.
    if (!customSize_ && scale9_) ui_image::fit(image_.get(), size_);
    image_->setPosition(size_.width / 2, size_.height / 2);
}

}  // namespace eng

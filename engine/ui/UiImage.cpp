// UiImage.cpp: the shared picture handling of buttons and image views.
#include "engine/ui/UiImage.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace eng::ui_image {

// Makes picture nodes that are either plain or nine-slice sprites, and sizes and queries them
// without the caller tracking which kind it holds. load picks the class; the other functions find
// it again with dynamic_cast, so the nine-slice setters do nothing on a plain sprite or null.
Ptr<Node> load(const std::string& name, TextureResType type, bool scale9) {
    if (name.empty()) return nullptr;
    if (scale9) {
        Ptr<Scale9Sprite> s = type == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(name)
                                                            : Scale9Sprite::create(name);
        return s ? Ptr<Node>(s.get()) : nullptr;
    }
    Ptr<Sprite> s = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    return s ? Ptr<Node>(s.get()) : nullptr;
}

Size naturalSize(Node* image) {
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(image)) return s9->getOriginalSize();
    if (auto* s = dynamic_cast<Sprite*>(image)) {
        if (auto* f = s->getSpriteFrame()) return f->getOriginalSize();
        return s->getContentSize();
    }
    return image ? image->getContentSize() : Size();
}

void fit(Node* image, const Size& size) {
    if (!image) return;
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(image)) {
        // The size goes into the nine-slice itself, so the scale returns to 1; a leftover scale
        // would multiply the drawn size.
        s9->setPreferredSize(size);
        s9->setScale(1);
        return;
    }
    Size n = naturalSize(image);
    // Guards the division below and keeps an unset size from giving a zero scale.
    if (size.width <= 0 || size.height <= 0 || n.width <= 0 || n.height <= 0) {
        image->setScale(1);
        return;
    }
    // Each axis scales on its own: a 50x20 picture fitted to 100x60 gets 2 and 3.
    image->setScale(size.width / n.width, size.height / n.height);
}

void setCapInsets(Node* image, const Rect& insets) {
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(image)) s9->setCapInsets(insets);
}

void setCenterRectNormalized(Node* image, const Rect& r) {
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(image)) s9->setCenterRectNormalized(r);
}

std::string nameOf(Node* image) {
    if (auto* s = dynamic_cast<Sprite*>(image)) return s->getFrameName();
    NodeFields f;
    if (image) image->describe(f);
    auto it = f.find("frame");
    return it == f.end() ? "" : it->second;
}

}  // namespace eng::ui_image

// UiImage.h: loading a widget picture as a plain or nine-slice sprite, from a file or a frame.
#pragma once
#include <string>

#include "engine/core/Node.h"

namespace eng {

enum class TextureResType { LOCAL, PLIST };

namespace ui_image {

// A Sprite, or a Scale9Sprite when scale9; null when the picture is missing.
Ptr<Node> load(const std::string& name, TextureResType type, bool scale9);
// The picture's own size (the original size of a nine-slice).
Size naturalSize(Node* image);
// Nine-slice: the drawn size; plain: scaled to cover `size` (unscaled for a zero size).
void fit(Node* image, const Size& size);
void setCapInsets(Node* image, const Rect& insets);
void setCenterRectNormalized(Node* image, const Rect& r);
// The frame or file name, for tree dumps.
std::string nameOf(Node* image);

}  // namespace ui_image
}  // namespace eng

// MenuArt.h: small builders the menus share: category icons, labels, frame animations and tap
// targets for plain nodes inside a dialog.
#pragma once
#include <functional>
#include <string>

#include "app/MpbLabel.h"
#include "engine/core/Animate.h"
#include "engine/nodes/Sprite.h"

class ModalDialog;

namespace menu_art {

// The icon of a category: a downloaded category's webp or png from the icon pack, else the
// packaged "category-<icon>.png" frame, else "category-default.png". fileScale is set to the
// scale a downloaded file needs (0.5 unless the HD set is in use), 1 for frames.
eng::Ptr<eng::Sprite> categoryIcon(const std::string& id, float& fileScale);
// A label (falls back to an empty node-free label on font errors).
eng::Ptr<MpbLabel> label(const std::string& text, float size, const eng::Color3B& color,
                         int type = MpbLabel::TTF);
// A TrueType label in a named font file.
eng::Ptr<eng::Label> ttf(const std::string& text, const std::string& font, float size,
                         const eng::Color3B& color);
// Sprite frames fmt % i for i in [first, last] (plus the extra frame when given).
eng::Animate* frames(const char* fmt, int first, int last, float delay, const char* extra = nullptr);
// A sprite from a frame, or an empty sprite when the frame is missing (so layout code can
// run without the sheets).
eng::Ptr<eng::Sprite> sprite(const std::string& frame);
// A swallowing tap on node, taken only while the dialog is visible and the node is visible.
void addDialogTap(ModalDialog* dialog, eng::Node* node, std::function<void()> onTap);

}  // namespace menu_art

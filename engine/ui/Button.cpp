// Button.cpp: picture states, zoom on press and the title label.
#include "engine/ui/Button.h"

#include "engine/nodes/Label.h"

namespace eng {

namespace {
// Used until a title font is chosen.
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

Ptr<Button> Button::create() {
    Ptr<Button> b(new Button());
    return b->init() ? b : nullptr;
}

Ptr<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureResType type) {
    Ptr<Button> b = create();
    // Only the normal picture is required. A pressed or disabled picture that fails to load leaves
    // its slot empty, and that state then shows the normal one.
    if (!b || !b->loadTextureNormal(normal, type)) return nullptr;
    if (!pressed.empty()) b->loadTexturePressed(pressed, type);
    if (!disabled.empty()) b->loadTextureDisabled(disabled, type);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    // The colour goes to the pictures by hand (see setColor); opacity cascades to everything.
    setCascadeColorEnabled(false);
    // Pictures and title hang from this one node, so a single scale on it zooms them together.
    content_ = Node::create();
    content_->setCascadeOpacityEnabled(true);
    Node::addChild(content_.get());
    setTouchEnabled(true);
    return true;
}

void Button::describe(NodeFields& out) const {
    Widget::describe(out);
    out["normal"] = normalName_;
    if (!titleText_.empty()) out["title"] = titleText_;
    out["enabled"] = enabled_ ? "true" : "false";
}

// Shared by the three picture slots. The new picture is loaded before the old one is removed, so a
// failed load keeps the picture and name already in the slot. Insets, centre and colour set
// earlier are applied to the newcomer, which makes the order of setters and loads unimportant.
bool Button::loadInto(Ptr<Node>& slot, std::string& nameSlot, const std::string& name, TextureResType type) {
    Ptr<Node> img = ui_image::load(name, type, scale9_);
    if (!img) return false;
    if (slot) content_->removeChild(slot.get(), true);
    slot = img;
    nameSlot = name;
    if (hasCapInsets_) ui_image::setCapInsets(img.get(), capInsets_);
    if (hasCentre_) ui_image::setCenterRectNormalized(img.get(), centre_);
    img->setAnchorPoint(Vec2(0.5f, 0.5f));
    img->setColor(color_);
    // Order -1 keeps pictures beneath the title, which is added at 1.
    content_->addChild(img.get(), -1);
    relayout();
    // The new picture may belong to a state other than the current one, so visibility is worked
    // out again.
    updatePressLook();
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    if (!pressed.empty()) loadTexturePressed(pressed, type);
    if (!disabled.empty()) loadTextureDisabled(disabled, type);
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type) {
    normalType_ = type;
    return loadInto(normal_, normalName_, name, type);
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressedType_ = type;
    return loadInto(pressed_, pressedName_, name, type);
}

bool Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabledType_ = type;
    return loadInto(disabled_, disabledName_, name, type);
}

void Button::setScale9Enabled(bool enabled) {
    if (scale9_ == enabled) return;
    // Must change before the reloads, because loadInto reads it to choose the kind of sprite.
    scale9_ = enabled;
    // Reload the pictures as the other kind of sprite.
    if (!normalName_.empty()) loadInto(normal_, normalName_, std::string(normalName_), normalType_);
    // The name is passed as a copy because loadInto also takes the slot's own string by reference
    // and writes to it.
    if (!pressedName_.empty()) loadInto(pressed_, pressedName_, std::string(pressedName_), pressedType_);
    if (!disabledName_.empty()) loadInto(disabled_, disabledName_, std::string(disabledName_), disabledType_);
}

void Button::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    // Remembered as well as applied, so that pictures loaded later get the same insets.
    hasCapInsets_ = true;
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()}) ui_image::setCapInsets(n, insets);
    relayout();
}

void Button::setCenterRectNormalized(const Rect& r) {
    centre_ = r;
    hasCentre_ = true;
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()}) ui_image::setCenterRectNormalized(n, r);
    relayout();
}

void Button::setContentSize(const Size& s) {
    // Set before relayout, which would otherwise put the normal picture's size back.
    customSize_ = true;
    Widget::setContentSize(s);
    relayout();
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    customSize_ = !ignore;
    relayout();
}

// Settles the button's size first, then fits and centres the pictures. With a 100x40 normal
// picture and no explicit size, the button becomes 100x40 and content_ sits at (50, 20); children
// at its origin are thus centred and zoom about the middle.
void Button::relayout() {
    if (!content_) return;
    // Calls the base directly: this class's override would set customSize_ and end natural sizing.
    if (!customSize_ && normal_) Widget::setContentSize(ui_image::naturalSize(normal_.get()));
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (!n) continue;
        // Plain pictures keep their own size unless the button was given one.
        if (scale9_) ui_image::fit(n, size_);
        else ui_image::fit(n, customSize_ ? size_ : Size());
        n->setPosition(0, 0);
    }
    content_->setPosition(size_.width / 2, size_.height / 2);
    if (title_) title_->setPosition(0, 0);
}

void Button::setPressedActionEnabled(bool enabled) {
    zoomOnPress_ = enabled;
    updatePressLook();
}

void Button::showOnly(Node* image) {
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setVisible(n == image);
}

void Button::onPressStateChangedToNormal() {
    showOnly(normal_.get());
    content_->setScale(1);
}

void Button::onPressStateChangedToPressed() {
    // A pressed picture takes the place of the zoom. Without one the normal picture stays and
    // grows, by default to 1 + 0.1 = 1.1 times its size.
    if (pressed_) {
        showOnly(pressed_.get());
        content_->setScale(1);
        return;
    }
    showOnly(normal_.get());
    content_->setScale(zoomOnPress_ ? 1 + zoomScale_ : 1);
}

void Button::onPressStateChangedToDisabled() {
    showOnly(disabled_ ? disabled_.get() : normal_.get());
    content_->setScale(1);
}

void Button::setColor(const Color3B& c) {
    Widget::setColor(c);
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setColor(c);
}

// Creates the label on first need from the stored font, size, text and colour, so those may be set
// in any order beforehand. On failure title_ stays null and a later call tries again.
bool Button::ensureTitle() {
    if (title_) return true;
    TTFConfig cfg;
    cfg.fontFilePath = fontName_.empty() ? kFallbackFont : fontName_;
    cfg.fontSize = fontSize_;
    title_ = Label::createWithTTF(cfg, titleText_, TextHAlignment::CENTER);
    if (!title_) return false;
    title_->setAnchorPoint(Vec2(0.5f, 0.5f));
    title_->setColor(titleColor_);
    content_->addChild(title_.get(), 1);
    relayout();
    return true;
}

void Button::setTitleText(const std::string& text) {
    titleText_ = text;
    // Empty text clears an existing label but never creates one.
    if (title_) title_->setString(text);
    else if (!text.empty()) ensureTitle();
}

std::string Button::getTitleText() const { return titleText_; }

// With a label, the new name is stored only once the label accepts it. Without one it is stored
// unchecked, and the font is tried at once only if text is waiting; otherwise true says nothing
// about whether the font loads.
bool Button::setTitleFontName(const std::string& font) {
    if (title_) {
        TTFConfig cfg = title_->getTTFConfig();
        cfg.fontFilePath = font;
        cfg.fontSize = fontSize_;
        if (!title_->setTTFConfig(cfg)) return false;
        fontName_ = font;
        return true;
    }
    fontName_ = font;
    if (!titleText_.empty()) return ensureTitle();
    return true;
}

void Button::setTitleFontSize(float size) {
    fontSize_ = size;
    if (!title_) return;
    TTFConfig cfg = title_->getTTFConfig();
    cfg.fontSize = size;
    title_->setTTFConfig(cfg);
}

void Button::setTitleColor(const Color3B& c) {
    titleColor_ = c;
    if (title_) title_->setColor(c);
}

}  // namespace eng

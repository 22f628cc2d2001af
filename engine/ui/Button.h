// Button.h: a pressable picture (normal, pressed, disabled; plain or nine-slice) with an
// optional title, zoom on press and a click callback.
#pragma once
#include "engine/core/Types.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Widget.h"

namespace eng {

class Label;

class Button : public Widget {
public:
    static constexpr float kDefaultZoomScale = 0.1f;

    static Ptr<Button> create();
    // Null when the normal picture cannot be loaded.
    static Ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    const char* getClassName() const override { return "Button"; }
    void describe(NodeFields& out) const override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);
    void setCenterRectNormalized(const Rect& r);
    // An explicit size stretches the pictures (nine-slice: resizes them); otherwise the
    // button takes the normal picture's size.
    void setContentSize(const Size& s) override;
    void ignoreContentAdaptWithSize(bool ignore);

    // Zoom on press (on by default): the pictures and the title grow by the zoom scale
    // while pressed, when no pressed picture replaces the normal one.
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    void setZoomScale(float s) { zoomScale_ = s; }
    float getZoomScale() const { return zoomScale_; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    // A TrueType file (through the search paths); false when it cannot be loaded.
    bool setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return fontName_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return fontSize_; }
    void setTitleColor(const Color3B& c);
    Color3B getTitleColor() const { return titleColor_; }
    Label* getTitleRenderer() const { return title_.get(); }
    Label* getTitleLabel() const { return title_.get(); }

    // The tint goes to the pictures only: the title keeps its own colour.
    void setColor(const Color3B& c) override;

    Node* getRendererNormal() const { return normal_.get(); }
    Node* getRendererClicked() const { return pressed_.get(); }
    Node* getRendererDisabled() const { return disabled_.get(); }
    // The node that zooms (holds the pictures and the title).
    Node* getContentNode() const { return content_.get(); }

protected:
    Button() = default;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    bool loadInto(Ptr<Node>& slot, std::string& nameSlot, const std::string& name, TextureResType type);
    void relayout();
    bool ensureTitle();
    void showOnly(Node* image);

    Ptr<Node> content_;
    Ptr<Node> normal_, pressed_, disabled_;
    std::string normalName_, pressedName_, disabledName_;
    TextureResType normalType_ = TextureResType::LOCAL, pressedType_ = TextureResType::LOCAL,
                   disabledType_ = TextureResType::LOCAL;
    bool scale9_ = false;
    bool customSize_ = false;
    Rect capInsets_, centre_;
    bool hasCapInsets_ = false, hasCentre_ = false;
    bool zoomOnPress_ = true;
    float zoomScale_ = kDefaultZoomScale;
    Ptr<Label> title_;
    std::string titleText_;
    std::string fontName_;
    float fontSize_ = 14;
    Color3B titleColor_ = Color3B::white();
};

}  // namespace eng

// Label.h: text in a TrueType font (SDL_ttf) or a bitmap .fnt font, laid out with wrapping,
// alignment, line spacing, kerning and an outline, drawn as one texture.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/BMFont.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    bool distanceFieldEnabled = false;  // accepted, not used
    int outlineSize = 0;
    bool bold = false;
};

class Label : public Node {
public:
    static Ptr<Label> create();
    static Ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                    const Size& dimensions = Size(),
                                    TextHAlignment h = TextHAlignment::LEFT,
                                    TextVAlignment v = TextVAlignment::TOP);
    static Ptr<Label> createWithTTF(const TTFConfig& config, const std::string& text,
                                    TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);
    static Ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                       TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);

    const char* getClassName() const override { return "Label"; }
    void describe(NodeFields& out) const override;

    // Font choice; false (label unchanged) when the font cannot be loaded.
    bool setTTFConfig(const TTFConfig& config);
    // What laying out its pixels at a frame scale costs, for a preparation's budget.
    long layoutCost(float pixelScale) const;
    const TTFConfig& getTTFConfig() const { return ttf_; }
    bool setBMFontFilePath(const std::string& fntFile);
    bool isBMFont() const { return bmfont_ != nullptr; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Number of laid-out lines (0 for empty text).
    int getStringNumLines() const;

    // Extra space between lines (design units; may be negative).
    void setLineSpacing(float s) { lineSpacing_ = s; invalidate(); }
    float getLineSpacing() const { return lineSpacing_; }
    // Distance from one baseline to the next; 0 = the font's own.
    void setLineHeight(float h) { lineHeight_ = h; invalidate(); }
    float getLineHeight() const;
    // Lines longer than this wrap at word boundaries (0 = no wrapping).
    void setMaxLineWidth(float w) { maxLineWidth_ = w; invalidate(); }
    float getMaxLineWidth() const { return maxLineWidth_; }
    // A fixed box (0 in a direction = fit the text); the text is aligned inside it.
    void setDimensions(float w, float h) { dimensions_ = Size(w, h); invalidate(); }
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float w) { setDimensions(w, dimensions_.height); }
    void setHeight(float h) { setDimensions(dimensions_.width, h); }
    void setAlignment(TextHAlignment h) { hAlign_ = h; restyle(); }
    void setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h, vAlign_ = v; restyle(); }
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h); }
    void setVerticalAlignment(TextVAlignment v) { vAlign_ = v; restyle(); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // Extra space after every character (design units).
    void setAdditionalKerning(float k) { kerning_ = k; invalidate(); }
    float getAdditionalKerning() const { return kerning_; }
    // TrueType only: an outline of the given width in pixels of the font's design size.
    void enableOutline(const Color4B& color, int size);
    void enableBold();
    void disableEffect();
    void setTextColor(const Color4B& c) { textColor_ = c; restyle(); }
    const Color4B& getTextColor() const { return textColor_; }
    void setBlendMode(BlendMode b) { blend_ = b; markDirty(); }

    // Lays out again (setters do this at once, so the content size and line count are
    // current); TrueType pixels are drawn when the label is next visited by a renderer.
    void updateContent();

    void visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    Label();
    void invalidate() { updateContent(); markDirty(); }
    // Only the look changed (colour, alignment): the size stays.
    void restyle();
    void layoutTTF();
    // TrueType pixels at a scale, from the laid-out lines.
    bool buildTTF(float scale);
    float blockHeight(TTF_Font* f, float k, int n) const;
    bool buildBMF();

    std::string text_;
    TTFConfig ttf_;
    std::string ttfPath_;
    BMFont* bmfont_ = nullptr;
    std::string bmfontFile_;
    float lineSpacing_ = 0, lineHeight_ = 0, maxLineWidth_ = 0, kerning_ = 0;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outline_ = 0;
    BlendMode blend_ = BlendMode::Normal;

    int numLines_ = 0;
    std::vector<std::u32string> lines_;  // TrueType lines, as laid out
    bool laidOut_ = false;
    bool pixelsStale_ = true;  // TrueType pixels to draw again before the next frame
    float layoutScale_ = 0;  // texture pixels per design unit
    Ptr<Texture2D> texture_;
    Rect quad_;  // where the texture is drawn in the content box
};

}  // namespace eng

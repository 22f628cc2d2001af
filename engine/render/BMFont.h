// BMFont.h: a bitmap font in the text .fnt format, with its page images.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace eng {

class BMFont : public Ref {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
    };
    // Loads (or returns the cached) font found through FileUtils; null when unreadable.
    static BMFont* load(const std::string& fntFile);
    // Parses the text of a .fnt file; page images are looked up beside baseDir.
    static Ptr<BMFont> parse(const std::string& text, const std::string& baseDir, Texture2D* page0 = nullptr);
    // The same with page 0 given (generated fonts); the font is then found by load(key).
    static BMFont* registerFont(const std::string& key, const std::string& text, Texture2D* page0);

    const Glyph* glyph(uint32_t codepoint) const;
    int kerning(uint32_t first, uint32_t second) const;
    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    int getFontSize() const { return size_; }
    Texture2D* page(int i) const;

private:
    BMFont() = default;
    int lineHeight_ = 0, base_ = 0, size_ = 0;
    std::map<uint32_t, Glyph> glyphs_;
    std::map<uint64_t, int> kernings_;
    std::vector<Ptr<Texture2D>> pages_;
};

}  // namespace eng

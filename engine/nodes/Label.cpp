// Label.cpp: word wrapping and line placement shared by both font kinds; the text is composed
// into one surface (TrueType at the frame's pixel scale, bitmap fonts at their page scale).
#include "engine/services/MissingAssets.h"
#include "engine/nodes/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Director.h"
#include "engine/render/FontCache.h"

namespace eng {

namespace {

// Turns a string into one texture, by way of code points, wrapped lines and a composed surface.
// TrueType text takes two steps: layoutTTF fixes the lines and content size at a reference scale,
// and buildTTF later renders those lines at the frame's scale during visit. Bitmap text does both
// at once in buildBMF. The two kinds share wrap, alignX and blitOver, and setting one font clears
// the other, which is how later methods tell them apart. A change of text or style marks the
// pixels stale or rebuilds them, and draw shows whichever texture exists.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) cp = c, n = 1;
        else if ((c >> 5) == 6) cp = c & 31, n = 2;
        else if ((c >> 4) == 14) cp = c & 15, n = 3;
        else if ((c >> 3) == 30) cp = c & 7, n = 4;
        else { ++i; continue; }
        // A sequence cut short by the end of the string is dropped, which also keeps the loop
        // below inside the string.
        if (i + n > s.size()) break;
        // Each following byte adds six bits: E2 82 AC starts as 2, becomes 2 * 64 + 2 = 130, then
        // 130 * 64 + 44 = 8364, which is U+20AC.
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 63);
        out += static_cast<char32_t>(cp);
        i += n;
    }
    return out;
}

// The way back to bytes for SDL_ttf's UTF-8 calls. The size of the code point picks one to four
// bytes; the lead byte carries the length mark and the top bits, the others six bits each.
std::string encodeUtf8(const std::u32string& s) {
    std::string o;
    for (char32_t cp : s) {
        if (cp < 0x80) o += static_cast<char>(cp);
        else if (cp < 0x800) { o += static_cast<char>(0xC0 | cp >> 6); o += static_cast<char>(0x80 | (cp & 63)); }
        else if (cp < 0x10000) { o += static_cast<char>(0xE0 | cp >> 12); o += static_cast<char>(0x80 | (cp >> 6 & 63)); o += static_cast<char>(0x80 | (cp & 63)); }
        else { o += static_cast<char>(0xF0 | cp >> 18); o += static_cast<char>(0x80 | (cp >> 12 & 63)); o += static_cast<char>(0x80 | (cp >> 6 & 63)); o += static_cast<char>(0x80 | (cp & 63)); }
    }
    return o;
}

// Greedy word wrap; a word wider than the line is broken between characters.
std::vector<std::u32string> wrap(const std::u32string& text, float maxWidth,
                                 const std::function<float(const std::u32string&)>& measure) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    for (;;) {
        // Each newline ends a paragraph that is wrapped by itself, and text ending in a newline
        // yields a last empty line.
        size_t nl = text.find(U'\n', start);
        std::u32string para = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        // Without a width limit the paragraph is kept as it is, spaces included.
        if (maxWidth <= 0) {
            lines.push_back(para);
        } else {
            std::u32string cur;
            size_t i = 0;
            bool any = false;
            while (i <= para.size()) {
                size_t sp = para.find(U' ', i);
                std::u32string word = para.substr(i, sp == std::u32string::npos ? std::u32string::npos : sp - i);
                // Stepping past the end after the last word is what stops the loop, as its
                // condition still admits i equal to the size.
                i = sp == std::u32string::npos ? para.size() + 1 : sp + 1;
                // Leading, trailing and repeated spaces make empty words; skipping them means
                // wrapped lines hold single spaces between words.
                if (word.empty()) continue;
                any = true;
                std::u32string cand = cur.empty() ? word : cur + U" " + word;
                if (measure(cand) <= maxWidth) {
                    cur = cand;
                    continue;
                }
                if (!cur.empty()) lines.push_back(cur);
                cur.clear();
                // At least one character is taken per round, so the loop ends even when a single
                // glyph is too wide. With glyphs 10 wide and a limit of 25, "abcde" gives "ab" and
                // "cd", and "e" stays in word.
                while (word.size() > 1 && measure(word) > maxWidth) {
                    size_t n = 1;
                    while (n + 1 < word.size() && measure(word.substr(0, n + 1)) <= maxWidth) ++n;
                    lines.push_back(word.substr(0, n));
                    word = word.substr(n);
                }
                // The rest of a broken word opens the next line, where following words may still
                // join it.
                cur = word;
            }
            // A paragraph with no words still adds an empty line, so blank lines keep their
            // height.
            if (!cur.empty() || !any) lines.push_back(cur);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Straight-alpha "over" of src at (x, y) onto dst; both ARGB8888.
void blitOver(SDL_Surface* src, const SDL_Rect* srcRect, SDL_Surface* dst, int x, int y,
              uint32_t tint = 0xffffffff) {
    if (!src || !dst) return;
    SDL_Surface* s = src;
    SDL_Surface* conv = nullptr;
    // The loops below read pixels as 32-bit ARGB words, so other formats are converted to a
    // temporary copy first.
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        conv = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!conv) return;
        s = conv;
    }
    SDL_Rect r = srcRect ? *srcRect : SDL_Rect{0, 0, s->w, s->h};
    uint32_t tr = tint >> 16 & 255, tg = tint >> 8 & 255, tb = tint & 255;
    for (int j = 0; j < r.h; ++j) {
        int dy = y + j, sy = r.y + j;
        // Rows, and columns further down, that fall outside either surface are skipped, so callers
        // may pass negative or overhanging positions.
        if (dy < 0 || dy >= dst->h || sy < 0 || sy >= s->h) continue;
        auto* srow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + sy * s->pitch);
        auto* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch);
        for (int i = 0; i < r.w; ++i) {
            int dx = x + i, sx = r.x + i;
            if (dx < 0 || dx >= dst->w || sx < 0 || sx >= s->w) continue;
            uint32_t sp = srow[sx];
            uint32_t sa = sp >> 24;
            if (sa == 0) continue;
            uint32_t sr = (sp >> 16 & 255) * tr / 255, sg = (sp >> 8 & 255) * tg / 255, sb = (sp & 255) * tb / 255;
            uint32_t dp = drow[dx];
            uint32_t da = dp >> 24;
            // An opaque source hides what is below and an empty target has no colour to add, so
            // the source pixel is stored directly.
            if (sa == 255 || da == 0) {
                drow[dx] = sa << 24 | sr << 16 | sg << 8 | sb;
                continue;
            }
            // Colours are weighted by their alphas and divided by the result's alpha, as neither
            // side is premultiplied. White at alpha 128 over opaque black gives alpha 128 + 127 =
            // 255 and a grey of 255 * 128 / 255 = 128.
            uint32_t oa = sa + da * (255 - sa) / 255;
            auto mix = [&](uint32_t sc, uint32_t dc) {
                return (sc * sa + dc * da * (255 - sa) / 255) / std::max(1u, oa);
            };
            drow[dx] = oa << 24 | mix(sr, dp >> 16 & 255) << 16 | mix(sg, dp >> 8 & 255) << 8 | mix(sb, dp & 255);
        }
    }
    if (conv) SDL_FreeSurface(conv);
}

// Frame pixels per design unit, taken from the more stretched axis. The fallback to 1 lets callers
// divide by the result.
float directorPixelScale() {
    AffineTransform t = Director::getInstance()->getDesignToFrameTransform();
    float s = std::max(std::sqrt(t.a * t.a + t.b * t.b), std::sqrt(t.c * t.c + t.d * t.d));
    return s > 0 ? s : 1.0f;
}

float contentScale() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

float alignX(TextHAlignment h, float inner, float line) {
    switch (h) {
    // Rounding down keeps centred text on whole pixels: a line of 50 in 101 starts at 25, not
    // 25.5.
    case TextHAlignment::CENTER: return std::floor((inner - line) / 2);
    case TextHAlignment::RIGHT: return inner - line;
    default: return 0;
    }
}

}  // namespace

Label::Label() {
    anchor_ = Vec2(0.5f, 0.5f);
    cascadeOpacity_ = true;
}

Ptr<Label> Label::create() { return Ptr<Label>(new Label()); }

Ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    Ptr<Label> l(new Label());
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->dimensions_ = dimensions;
    l->text_ = text;
    TTFConfig c;
    c.fontFilePath = fontFile;
    c.fontSize = fontSize;
    // A font that cannot be loaded makes the whole creation fail with null, so callers have to
    // check the result.
    return l->setTTFConfig(c) ? l : nullptr;
}

Ptr<Label> Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h,
                                float maxLineWidth) {
    Ptr<Label> l(new Label());
    l->hAlign_ = h;
    l->maxLineWidth_ = maxLineWidth;
    l->text_ = text;
    return l->setTTFConfig(config) ? l : nullptr;
}

Ptr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                                   float maxLineWidth) {
    Ptr<Label> l(new Label());
    l->hAlign_ = h;
    l->maxLineWidth_ = maxLineWidth;
    l->text_ = text;
    return l->setBMFontFilePath(fntFile) ? l : nullptr;
}

void Label::describe(NodeFields& out) const {
    Node::describe(out);
    out["text"] = text_;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    std::string path = FontCache::resolve(config.fontFilePath);
    // Loading the font here, before any field is changed, means a failure leaves the label with
    // its former font.
    if (path.empty() || !FontCache::get(path, std::max(1, static_cast<int>(std::lround(config.fontSize))), config.bold)) {
        if (!config.fontFilePath.empty()) MissingAssets::note("font", config.fontFilePath);
        return false;
    }
    ttf_ = config;
    ttfPath_ = path;
    // An outline size of 0 in the config leaves a width set earlier through enableOutline in
    // place.
    if (config.outlineSize > 0) outline_ = config.outlineSize;
    bmfont_ = nullptr;
    bmfontFile_.clear();
    invalidate();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    // As with TrueType, the new font must load before the old one is given up.
    BMFont* f = BMFont::load(fntFile);
    if (!f) {
        if (!fntFile.empty()) MissingAssets::note("font", fntFile);
        return false;
    }
    bmfont_ = f;
    bmfontFile_ = fntFile;
    ttfPath_.clear();
    invalidate();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_ && laidOut_) return;
    text_ = text;
    invalidate();
}

int Label::getStringNumLines() const { return numLines_; }

// An explicit line height wins. Otherwise the font's own value, which is in pixels, is divided by
// the scale the font was opened at to give design units.
float Label::getLineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    if (bmfont_) return bmfont_->getLineHeight() / contentScale();
    if (!ttfPath_.empty()) {
        float s = layoutScale_ > 0 ? layoutScale_ : directorPixelScale();
        if (TTF_Font* f = FontCache::get(ttfPath_, std::max(1, static_cast<int>(std::lround(ttf_.fontSize * s))), ttf_.bold))
            return TTF_FontLineSkip(f) / s;
    }
    return 0;
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    outline_ = std::max(0, size);
    invalidate();
}

void Label::enableBold() {
    ttf_.bold = true;
    invalidate();
}

void Label::disableEffect() {
    outline_ = 0;
    ttf_.bold = false;
    invalidate();
}

// For TrueType only the lines and size are settled here, so the content size is known without
// waiting for a frame; the glyphs are left to visit. Bitmap text is composed in full.
void Label::updateContent() {
    laidOut_ = true;
    if (bmfont_) {
        buildBMF();
    } else if (!ttfPath_.empty()) {
        layoutTTF();
        pixelsStale_ = true;
    }
}

void Label::restyle() {
    // Bitmap text is composed with its alignment (its colour is a tint); TrueType pixels wait
    // for the next visit.
    if (bmfont_) {
        // A label already laid out without a texture had nothing to show, so there is nothing to
        // compose again.
        if (!laidOut_ || texture_) buildBMF();
    } else {
        pixelsStale_ = true;
    }
    markDirty();
}

namespace {
// Lines and the content size come from a fixed reference scale, so they are the same for
// every frame size; the pixels are then drawn at the frame's own scale.
constexpr float kReferenceScale = 2.0f;

// Without extra kerning SDL_ttf measures the line as a whole. With it, the advances are summed by
// hand and the extra goes between glyphs, not after the last, in step with how buildTTF moves its
// pen.
float measureWith(TTF_Font* f, float kern, const std::u32string& s) {
    if (s.empty()) return 0;
    if (kern == 0) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, encodeUtf8(s).c_str(), &w, &h);
        return static_cast<float>(w);
    }
    float w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        int adv = 0;
        TTF_GlyphMetrics32(f, s[i], nullptr, nullptr, nullptr, nullptr, &adv);
        w += adv + (i + 1 < s.size() ? kern + TTF_GetFontKerningSizeGlyphs32(f, s[i], s[i + 1]) : 0);
    }
    return w;
}
}  // namespace

float Label::blockHeight(TTF_Font* f, float k, int n) const {
    if (n <= 0) return 0.0f;
    float lineH = lineHeight_ > 0 ? lineHeight_ * k : static_cast<float>(TTF_FontLineSkip(f));
    float h = n * lineH + (n - 1) * lineSpacing_ * k;
    if (lineHeight_ <= 0) h += TTF_FontHeight(f) - lineH;  // the last line's own height
    return h;
}

void Label::layoutTTF() {
    const float ref = kReferenceScale;
    TTF_Font* rfont = FontCache::get(ttfPath_, std::max(1, static_cast<int>(std::lround(ttf_.fontSize * ref))), ttf_.bold);
    if (!rfont) return;
    std::u32string text = decodeUtf8(text_);
    float rkern = kerning_ * ref;
    lines_ = text.empty() ? std::vector<std::u32string>{}
                          : wrap(text, maxLineWidth_ * ref, [&](const std::u32string& l) { return measureWith(rfont, rkern, l); });
    int n = numLines_ = static_cast<int>(lines_.size());
    float rmax = 0;
    for (auto& l : lines_) rmax = std::max(rmax, measureWith(rfont, rkern, l));
    float ro = outline_ > 0 ? std::max(1.0f, std::round(outline_ * ref)) : 0;
    // A given dimension is taken as it is; a missing one comes from the text plus an outline
    // margin on both sides. At scale 2, a line of 101 pixels with outline 1 gives (101 + 4) / 2 =
    // 52.5 units.
    float W = dimensions_.width > 0 ? dimensions_.width : std::ceil(rmax + 2 * ro) / ref;
    float H = dimensions_.height > 0 ? dimensions_.height : std::ceil(blockHeight(rfont, ref, n) + 2 * ro) / ref;
    Node::setContentSize(Size(W, H));
}

// Renders the lines layoutTTF left in lines_ and never wraps again, so a new frame scale cannot
// move a line break. It needs that layout, and the content size it set, to be current.
bool Label::buildTTF(float scale) {
    TTF_Font* font = FontCache::get(ttfPath_, std::max(1, static_cast<int>(std::lround(ttf_.fontSize * scale))), ttf_.bold);
    if (!font) return false;
    layoutScale_ = scale;
    // Cleared once the font is there, so an empty label also counts as up to date; without a font
    // the early return keeps the pixels stale and a later visit can try again.
    pixelsStale_ = false;
    texture_ = nullptr;
    const std::vector<std::u32string>& lines = lines_;
    const int n = numLines_;
    const float W = size_.width, H = size_.height;

    // Pixels at the frame scale.
    int o = outline_ > 0 ? std::max(1, static_cast<int>(std::lround(outline_ * scale))) : 0;
    TTF_Font* ofont = o ? FontCache::get(ttfPath_, std::max(1, static_cast<int>(std::lround(ttf_.fontSize * scale))),
                                         ttf_.bold, o)
                        : nullptr;
    float kern = kerning_ * scale;
    // The fill is rendered opaque because draw applies the text colour's alpha, which then fades
    // fill and outline alike.
    SDL_Color fill{textColor_.r, textColor_.g, textColor_.b, 255};
    // Whole lines are rendered first: their surfaces are as wide as a measure would say.
    std::vector<SDL_Surface*> rendered(lines.size(), nullptr);
    std::vector<float> widths;
    float maxW = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (kern == 0 && !lines[i].empty()) rendered[i] = TTF_RenderUTF8_Blended(font, encodeUtf8(lines[i]).c_str(), fill);
        widths.push_back(kern == 0 ? (rendered[i] ? static_cast<float>(rendered[i]->w) : 0) : measureWith(font, kern, lines[i]));
        maxW = std::max(maxW, widths.back());
    }
    auto freeRendered = [&rendered] {
        for (SDL_Surface*& r : rendered)
            if (r) SDL_FreeSurface(r), r = nullptr;
    };
    float textH = blockHeight(font, scale, n);
    // Hinted glyphs do not grow evenly with scale, so a line may be wider than the laid-out box. A
    // box of 50 units at scale 1.5 is 75 pixels; if the line needs 77, the texture gets 77 and is
    // not cut off.
    int TW = std::max(static_cast<int>(std::lround(W * scale)), static_cast<int>(std::ceil(maxW)) + 2 * o);
    int TH = std::max(static_cast<int>(std::lround(H * scale)), static_cast<int>(std::ceil(textH)) + 2 * o);
    // Where the texture sits in the content box when hinting made it a little larger.
    float qw = TW / scale, qh = TH / scale;
    // The excess is spread to suit the alignment: 77 pixels are 51.33 units, so centred text in a
    // box of 50 starts at -0.67.
    float qx = hAlign_ == TextHAlignment::LEFT ? 0 : hAlign_ == TextHAlignment::CENTER ? (W - qw) / 2 : W - qw;
    float qy = vAlign_ == TextVAlignment::TOP ? H - qh : vAlign_ == TextVAlignment::CENTER ? (H - qh) / 2 : 0;
    quad_ = Rect(qx, qy, qw, qh);
    if (n == 0 || TW <= 0 || TH <= 0) {
        freeRendered();
        return true;
    }
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, TW, TH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) {
        freeRendered();
        return false;
    }
    SDL_FillRect(dst, nullptr, 0);
    float lineH = lineHeight_ > 0 ? lineHeight_ * scale : static_cast<float>(TTF_FontLineSkip(font));
    float spacing = lineSpacing_ * scale;
    float top = static_cast<float>(o);
    if (vAlign_ == TextVAlignment::CENTER) top = std::floor((TH - textH) / 2);
    else if (vAlign_ == TextVAlignment::BOTTOM) top = TH - textH - o;
    SDL_Color edge{outlineColor_.r, outlineColor_.g, outlineColor_.b, outlineColor_.a};
    for (int i = 0; i < n; ++i) {
        if (lines[i].empty()) continue;
        // Alignment works inside the outline margins, and o then shifts the line past the left
        // one.
        int x = o + static_cast<int>(alignX(hAlign_, static_cast<float>(TW - 2 * o), widths[i]));
        int y = static_cast<int>(std::lround(top + i * (lineH + spacing)));
        auto put = [&](TTF_Font* f, SDL_Color c, int dx, int dy) {
            if (kern == 0) {
                // The fill reuses the surface rendered for measuring, which freeRendered releases
                // later. The outline's surface is made here and must be freed here.
                SDL_Surface* s = f == font ? rendered[i] : TTF_RenderUTF8_Blended(f, encodeUtf8(lines[i]).c_str(), c);
                blitOver(s, nullptr, dst, x + dx, y + dy);
                if (s && s != rendered[i]) SDL_FreeSurface(s);
                return;
            }
            float pen = 0;
            const std::u32string& l = lines[i];
            for (size_t k = 0; k < l.size(); ++k) {
                SDL_Surface* g = TTF_RenderGlyph32_Blended(f, l[k], c);
                // The pen is rounded just for placing the glyph and keeps its fraction, so errors
                // do not add up along the line.
                blitOver(g, nullptr, dst, x + dx + static_cast<int>(std::lround(pen)), y + dy);
                if (g) SDL_FreeSurface(g);
                int adv = 0;
                // Advances come from the plain font even while the outline is drawn, so both
                // layers keep the same glyph positions.
                TTF_GlyphMetrics32(font, l[k], nullptr, nullptr, nullptr, nullptr, &adv);
                pen += adv + kern + (k + 1 < l.size() ? TTF_GetFontKerningSizeGlyphs32(font, l[k], l[k + 1]) : 0);
            }
        };
        // The outline goes first so that the fill covers its middle. Its glyphs are o larger on
        // each side, hence the shift by -o.
        if (ofont) put(ofont, edge, -o, -o);
        put(font, fill, 0, 0);
    }
    freeRendered();
    texture_ = Texture2D::createWithSurface(dst);
    return texture_ != nullptr;
}

// Measures, wraps and composes in the pixels of the font pages, with csf of them to a design unit,
// so glyphs are copied without scaling. Sizes are divided by csf again for the node.
bool Label::buildBMF() {
    float csf = contentScale();
    float kern = kerning_ * csf;
    layoutScale_ = csf;
    const BMFont* f = bmfont_;
    // Used for measuring and for moving the pen, so the wrapped widths match what is drawn. A
    // character missing from the font adds no width of its own.
    auto advance = [&](const std::u32string& s, size_t i) -> float {
        const BMFont::Glyph* g = f->glyph(s[i]);
        float a = g ? static_cast<float>(g->xadvance) : 0;
        if (i + 1 < s.size()) a += kern + f->kerning(s[i], s[i + 1]);
        return a;
    };
    auto measure = [&](const std::u32string& s) -> float {
        float w = 0;
        for (size_t i = 0; i < s.size(); ++i) w += advance(s, i);
        return w;
    };
    std::u32string text = decodeUtf8(text_);
    std::vector<std::u32string> lines =
        text.empty() ? std::vector<std::u32string>{} : wrap(text, maxLineWidth_ * csf, measure);
    numLines_ = static_cast<int>(lines.size());
    std::vector<float> widths;
    float maxW = 0;
    for (auto& l : lines) {
        widths.push_back(measure(l));
        maxW = std::max(maxW, widths.back());
    }
    float lineH = lineHeight_ > 0 ? lineHeight_ * csf : static_cast<float>(f->getLineHeight());
    float spacing = lineSpacing_ * csf;
    int n = numLines_;
    float textH = n > 0 ? n * lineH + (n - 1) * spacing : 0;
    int W = dimensions_.width > 0 ? static_cast<int>(std::lround(dimensions_.width * csf))
                                  : static_cast<int>(std::ceil(maxW));
    int H = dimensions_.height > 0 ? static_cast<int>(std::lround(dimensions_.height * csf))
                                   : static_cast<int>(std::ceil(textH));
    texture_ = nullptr;
    Node::setContentSize(Size(W / csf, H / csf));
    quad_ = Rect(0, 0, W / csf, H / csf);
    // Empty text without fixed dimensions ends here: having nothing to draw is a success with no
    // texture.
    if (W <= 0 || H <= 0) return true;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return false;
    SDL_FillRect(dst, nullptr, 0);
    float top = 0;
    if (vAlign_ == TextVAlignment::CENTER) top = std::floor((H - textH) / 2);
    else if (vAlign_ == TextVAlignment::BOTTOM) top = H - textH;
    for (int i = 0; i < n; ++i) {
        // A line wider than a fixed width can start at a negative pen when centred or
        // right-aligned; blitOver drops the part outside.
        float pen = alignX(hAlign_, static_cast<float>(W), widths[i]);
        int y = static_cast<int>(std::lround(top + i * (lineH + spacing)));
        const std::u32string& l = lines[i];
        for (size_t k = 0; k < l.size(); ++k) {
            if (const BMFont::Glyph* g = f->glyph(l[k])) {
                Texture2D* page = f->page(g->page);
                SDL_Rect src{g->x, g->y, g->width, g->height};
                // Glyphs without an area, as a space may be, draw nothing but still move the pen.
                if (page && g->width > 0 && g->height > 0)
                    blitOver(page->getSurface(), &src, dst, static_cast<int>(std::lround(pen)) + g->xoffset,
                             y + g->yoffset);
            }
            pen += advance(l, k);
        }
    }
    texture_ = Texture2D::createWithSurface(dst);
    return texture_ != nullptr;
}

// Grows with the bytes of the text and the square of the pixel size: 10 bytes at font size 20 and
// scale 2 cost 12000 + 10 * 40 * 40 = 28000.
long Label::layoutCost(float pixelScale) const {
    // Rendering glyphs costs about their pixels; each label some more of its own.
    const double px = static_cast<double>(ttf_.fontSize) * pixelScale;
    return 12000 + static_cast<long>(static_cast<double>(text_.size()) * px * px);
}

// The budget is asked last, so it is charged just for labels that need new pixels. When it
// refuses, the label keeps its old texture and, still being stale or at another scale, asks again
// on the next visit.
void Label::visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) {
    // TrueType text follows the frame's pixel scale so it is drawn 1:1 and sharp.
    if (!r.isNull() && !ttfPath_.empty() && !bmfont_ &&
        (pixelsStale_ || std::fabs(r.getPixelScale() - layoutScale_) > 1e-3f) && r.takeLabelBudget(layoutCost(r.getPixelScale())))
        buildTTF(r.getPixelScale());
    Node::visit(r, parentToWorld, parentDirty);
}

void Label::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!texture_ || r.isNull() || displayedOpacity_ == 0) return;
    TexQuad q;
    q.texture = texture_.get();
    q.local = quad_;
    q.src = Rect(0, 0, static_cast<float>(texture_->getPixelsWide()), static_cast<float>(texture_->getPixelsHigh()));
    if (bmfont_) {
        // Bitmap text gets its text colour here as a tint: red 200 under a displayed red of 128
        // gives 100. TrueType pixels already hold the text colour, so the other branch multiplies
        // in the node's colour and the alphas alone.
        q.color = {static_cast<uint8_t>(textColor_.r * displayedColor_.r / 255),
                   static_cast<uint8_t>(textColor_.g * displayedColor_.g / 255),
                   static_cast<uint8_t>(textColor_.b * displayedColor_.b / 255),
                   static_cast<uint8_t>(textColor_.a * displayedOpacity_ / 255)};
    } else {
        q.color = {displayedColor_.r, displayedColor_.g, displayedColor_.b,
                   static_cast<uint8_t>(textColor_.a * displayedOpacity_ / 255)};
    }
    q.blend = blend_;
    r.drawQuad(nodeToWorld, q);
}

}  // namespace eng

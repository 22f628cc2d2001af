// fntgen_main.cpp: makes a text BMFont (.fnt plus one page PNG) of printable ASCII from a TTF.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Rasterises the characters 32 to 126 of a font at one pixel size, packs them on a square page and
// writes a PNG with a text description beside it. The glyphs are copied out of FreeType first,
// because their sizes decide the page size. Packing then stores a position in each glyph, and both
// the pixel copy and the character lines read it. The font face stays open until the end, since
// kerning is looked up after the page is written.
struct Glyph {
    int code = 0, w = 0, h = 0, left = 0, top = 0, advance = 0, x = 0, y = 0;
    std::vector<uint8_t> alpha;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: fntgen font.ttf pixel-size face-name out.fnt\n");
        return 2;
    }
    const std::string ttf = argv[1], face = argv[3], outFnt = argv[4];
    const int size = std::atoi(argv[2]);
    FT_Library lib;
    FT_Face ft;
    // The order matters: each call needs the result of the one before it, and the chain stops at
    // the first failure. FreeType returns zero on success.
    if (size <= 0 || FT_Init_FreeType(&lib) || FT_New_Face(lib, ttf.c_str(), 0, &ft) || FT_Set_Pixel_Sizes(ft, 0, size)) {
        std::fprintf(stderr, "fntgen: cannot load %s at %d px\n", ttf.c_str(), size);
        return 1;
    }
    // FreeType metrics are in 1/64 pixel, so shifting by 6 gives whole pixels: 1216 becomes 19.
    const int base = int(ft->size->metrics.ascender >> 6);
    const int lineHeight = int(ft->size->metrics.height >> 6);
    std::vector<Glyph> glyphs;
    for (int c = 32; c < 127; ++c) {
        if (FT_Load_Char(ft, c, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = ft->glyph;
        Glyph gl;
        gl.code = c;
        gl.w = int(g->bitmap.width);
        gl.h = int(g->bitmap.rows);
        gl.left = g->bitmap_left;
        gl.top = g->bitmap_top;
        gl.advance = int(g->advance.x >> 6);
        // A space has an empty bitmap but is still kept, because its advance is needed in the
        // output.
        gl.alpha.resize(size_t(gl.w) * gl.h);
        // Rows are copied one at a time because the source pitch may exceed the width. The copy is
        // needed since the next load reuses the same glyph slot.
        for (int y = 0; y < gl.h; ++y)
            std::copy_n(g->bitmap.buffer + y * g->bitmap.pitch, gl.w, gl.alpha.data() + size_t(y) * gl.w);
        glyphs.push_back(std::move(gl));
    }
    // Shelf-pack on the smallest power-of-two square page that holds every glyph.
    const int pad = 2;
    int page = 64;
    // Each try places all glyphs afresh, and a failed one doubles the side, up to 4096.
    for (;; page *= 2) {
        int x = pad, y = pad, rowH = 0;
        bool fits = true;
        for (auto& g : glyphs) {
            // Starts a new shelf below the tallest glyph of the current one. On a 64-pixel page
            // with x = 50, a 14-pixel glyph needs 50 + 14 + 2 = 66, so it moves to x = 2.
            if (x + g.w + pad > page) { x = pad; y += rowH + pad; rowH = 0; }
            g.x = x; g.y = y;
            x += g.w + pad;
            rowH = std::max(rowH, g.h);
            if (y + g.h + pad > page) { fits = false; break; }
        }
        if (fits) break;
        if (page >= 4096) { std::fprintf(stderr, "fntgen: glyphs do not fit\n"); return 1; }
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page, page);
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards. A
    // new surface starts out transparent, so only glyph pixels need writing.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (const auto& g : glyphs)
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                uint32_t a = g.alpha[size_t(y) * g.w + x];
                // The format stores premultiplied colour, so white at coverage a has a in all four
                // channels; 128 gives 0x80808080. The stride is in bytes, so it is applied before
                // the cast.
                reinterpret_cast<uint32_t*>(data + size_t(g.y + y) * stride)[g.x + x] = (a << 24) | (a << 16) | (a << 8) | a;
            }
    cairo_surface_mark_dirty(s);
    std::string pngName = std::filesystem::path(outFnt).stem().string() + ".png";
    std::filesystem::create_directories(std::filesystem::path(outFnt).parent_path());
    std::string pngPath = (std::filesystem::path(outFnt).parent_path() / pngName).string();
    if (cairo_surface_write_to_png(s, pngPath.c_str()) != CAIRO_STATUS_SUCCESS) return 1;
    cairo_surface_destroy(s);

    std::ostringstream o;
    o << "info face=\"" << face << "\" size=" << size << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << pad << "," << pad << "\n";
    o << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << page << " scaleH=" << page << " pages=1 packed=0\n";
    o << "page id=0 file=\"" << pngName << "\"\n";
    o << "chars count=" << glyphs.size() << "\n";
    // The vertical offset runs from the top of the line down to the glyph: with base 20 and a top
    // of 14 above the baseline it is 6.
    for (const auto& g : glyphs)
        o << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.w << " height=" << g.h
          << " xoffset=" << g.left << " yoffset=" << (base - g.top) << " xadvance=" << g.advance << " page=0 chnl=15\n";
    // Kerning lines are collected first because their count must be written ahead of them.
    std::vector<std::string> kerns;
    if (FT_HAS_KERNING(ft)) {
        for (const auto& a : glyphs)
            for (const auto& b : glyphs) {
                FT_Vector k;
                // Pairs whose adjustment comes to zero whole pixels are left out.
                if (!FT_Get_Kerning(ft, FT_Get_Char_Index(ft, a.code), FT_Get_Char_Index(ft, b.code), FT_KERNING_DEFAULT, &k) && (k.x >> 6))
                    kerns.push_back("kerning first=" + std::to_string(a.code) + " second=" + std::to_string(b.code) + " amount=" + std::to_string(k.x >> 6));
            }
    }
    if (!kerns.empty()) {
        o << "kernings count=" << kerns.size() << "\n";
        for (const auto& k : kerns) o << k << "\n";
    }
    std::ofstream f(outFnt);
    f << o.str();
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    return f ? 0 : 1;
}

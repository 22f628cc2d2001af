// Canvas.cpp: palette lookup and the shared cairo drawing primitives.
#include "tools/art/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace art {
namespace {
// Holds one palette and one font for the process and draws tiles, rings, glows, stars and text on
// a cairo context supplied by the caller. The two loaders fill this shared state, colour() and
// drawText() read it, and no lock covers it, so loading has to be finished before several threads
// draw. The larger shapes build on the smaller: a key is a scaled tile, a tile is made of rounded
// rectangles, and a sparkle is a star path. Tiles and text restore the context afterwards, while
// circles, rings, glows and sparkles leave their source set.
std::map<std::string, Rgba> gPalette;
cairo_font_face_t* gFont = nullptr;
// Covers only the printing of the warning, not the palette or the font.
std::mutex gWarnMutex;
}  // namespace

Rgba rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// Adds to what is already loaded: a repeated name takes the newer colour. The result says whether
// the palette holds anything at all, including entries from an earlier call.
bool loadPalette(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    rapidjson::Document doc;
    // The iterative parser does not recurse, so deep nesting costs no call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(ss.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const auto& v = it->value;
        // Entries that are not lists of at least three are skipped and further elements ignored.
        // The three used must be integers, which GetInt() requires.
        if (!v.IsArray() || v.Size() < 3) continue;
        gPalette[it->name.GetString()] = rgb(v[0].GetInt(), v[1].GetInt(), v[2].GetInt());
    }
    return !gPalette.empty();
}

bool hasColour(const std::string& name) { return gPalette.count(name) > 0; }

// The palette comes first, so it may define "none" itself; otherwise that name is transparent. An
// unknown name gives opaque white and a warning, so drawing goes on.
Rgba colour(const std::string& name) {
    auto it = gPalette.find(name);
    if (it != gPalette.end()) return it->second;
    if (name == "none") return {0, 0, 0, 0};
    std::lock_guard<std::mutex> lock(gWarnMutex);
    std::fprintf(stderr, "art: unknown colour '%s'\n", name.c_str());
    return {1, 1, 1, 1};
}

void setColour(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side: 40 x 20 with r = 30 gets 10, a pill shape.
    // Larger arcs would cross.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Without this, cairo would join the first arc to the current point with a line. The arcs run
    // clockwise, and cairo adds the straight sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void drawTile(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& face,
              bool shade, double alpha) {
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    // Translucent tiles are drawn opaque into a group and faded as a whole; fading each layer
    // would let the dark lip show through the face.
    if (alpha < 1.0) cairo_push_group(cr);
    if (shade) {
        // The dark shape is the face moved down by the band, so a strip of it shows below: 7 for a
        // height of 100, and never under 1. Near-white faces, with channels summing above 2.7, are
        // darkened less.
        double band = std::max(1.0, h * 0.07);
        Rgba dark = face.scaled(face.r + face.g + face.b > 2.7 ? 0.84 : 0.78);
        roundRectPath(cr, x, y + band, w, h - band, r);
        setColour(cr, dark);
        cairo_fill(cr);
        roundRectPath(cr, x, y, w, h - band, r);
        setColour(cr, face);
        cairo_fill(cr);
        // A faint top highlight.
        cairo_pattern_t* hl = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
        cairo_pattern_add_color_stop_rgba(hl, 0, 1, 1, 1, 0.22);
        cairo_pattern_add_color_stop_rgba(hl, 1, 1, 1, 1, 0.0);
        roundRectPath(cr, x, y, w, h - band, r);
        cairo_set_source(cr, hl);
        cairo_fill(cr);
        cairo_pattern_destroy(hl);
    } else {
        roundRectPath(cr, x, y, w, h, r);
        setColour(cr, face);
        cairo_fill(cr);
    }
    if (alpha < 1.0) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void drawKey(cairo_t* cr, double cx, double cy, double w, double h, double s, const Rgba& face,
             double alpha) {
    if (s <= 0.001 || alpha <= 0.001) return;
    // Scales about the centre: a 100 x 100 key at s = 0.5 covers 50 x 50 from (cx - 25, cy - 25),
    // with corner radius 10.
    double kw = w * s, kh = h * s;
    drawTile(cr, cx - kw / 2, cy - kh / 2, kw, kh, std::min(kw, kh) * 0.2, face, true, alpha);
}

void drawCircle(cairo_t* cr, double cx, double cy, double r, const Rgba& c) {
    if (r <= 0) return;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setColour(cr, c);
    cairo_fill(cr);
}

// The stroke is centred on r, so r = 20 with width 4 covers 18 to 22.
void drawRing(cairo_t* cr, double cx, double cy, double r, double width, const Rgba& c) {
    if (r <= 0 || width <= 0) return;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, width);
    setColour(cr, c);
    cairo_stroke(cr);
}

void drawSoftGlow(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double inner) {
    if (r <= 0) return;
    // With inner = 0.4 the colour holds full strength to 0.4 r, falls to 35 percent at 0.7 r and
    // reaches zero at the rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, std::max(0.0, inner), c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, inner + (1 - inner) * 0.5, c.r, c.g, c.b, c.a * 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points,
              double rotation) {
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // The first vertex points straight up, as y grows downwards. Five points give ten vertices
        // 36 degrees apart, outer on even steps and inner on odd.
        double a = rotation - M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? rOuter : rInner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void drawSparkle(cairo_t* cr, double cx, double cy, double r, const Rgba& c) {
    if (r <= 0) return;
    starPath(cr, cx, cy, r, r * 0.22, 4, 0);
    setColour(cr, c);
    cairo_fill(cr);
}

bool loadArtFont(const std::string& ttfPath) {
    // The library is started once and kept, because the face made from it must live as long as the
    // cairo font that uses it. If loading fails before gFont is assigned, the earlier font stays
    // in use.
    static FT_Library lib = nullptr;
    if (!lib && FT_Init_FreeType(&lib) != 0) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, ttfPath.c_str(), 0, &face) != 0) return false;
    gFont = cairo_ft_font_face_create_for_ft_face(face, 0);
    return cairo_font_face_status(gFont) == CAIRO_STATUS_SUCCESS;
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size,
              const Rgba& fill, const Rgba* outline, double outlineWidth, double maxWidth) {
    // Without a loaded font, text is left out silently.
    if (!gFont) return;
    cairo_save(cr);
    cairo_set_font_face(cr, gFont);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Shrinks in proportion and measures again: 200 wide at size 40 with a limit of 100 becomes
    // size 20. Text that fits is not enlarged.
    if (maxWidth > 0 && ext.width > maxWidth) {
        size *= maxWidth / ext.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &ext);
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Centres the ink, not the advance box; the bearings lead from the text origin to the ink.
    // With height 20, y_bearing -20 and cy = 50 the baseline is 60 and the ink spans 40 to 60.
    double x = cx - ext.width / 2 - ext.x_bearing;
    double y = cy - ext.height / 2 - ext.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outline && outlineWidth > 0) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Doubled because a stroke lies half inside the contour, and the fill drawn afterwards
        // covers that half. The path is preserved for that fill.
        cairo_set_line_width(cr, outlineWidth * 2);
        setColour(cr, *outline);
        cairo_stroke_preserve(cr);
    }
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Starts at 0 and ends at exactly 1, passing above 1 on the way: with overshoot 1.7, t = 0.5 gives
// 0.25 x 0.35 + 1 = 1.0875. Callers must accept values beyond 1.
double easeOutBack(double t, double overshoot) {
    t = clamp01(t) - 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}
// Flat at both ends and symmetric about 0.5: t = 0.25 gives 0.0625 x 2.5 = 0.15625.
double easeInOut(double t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

}  // namespace art

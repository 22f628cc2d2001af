// Painters.cpp: the painter registry and the still shapes (tiles, buttons, icons, coins, chests).
#include "tools/art/Painters.h"

#include "tools/art/Canvas.h"
#include "tools/art/Pictograms.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Draws one job's picture on a cairo context, in design units from (0, 0) to the job's width and
// height. paint looks up the job's draw string in a table that is filled once, on first use, from
// three groups of painters, and calls the function it finds. Painters take their options from the
// job with a fallback for each, so a sparse manifest entry still gives a full picture. The coin,
// chest and icon routines take a position as well, so a painter can place them inside a larger
// picture.
const PainterTable& painters() {
    static const PainterTable t = [] {
        PainterTable m;
        addShapePainters(m);
        addAnimationPainters(m);
        addPicturePainters(m);
        return m;
    }();
    return t;
}

// The fallback name covers a missing or non-string option. A misspelt colour name does not reach
// it and comes out white.
Rgba opt(const Job& j, const char* key, const char* fallback) { return colour(j.str(key, fallback)); }

void tile(cairo_t* cr, const Job& j) {
    // Radius is a share of the shorter side: a 100 by 60 tile gets 0.18 * 60 = 10.8.
    double r = j.num("radius", 0.18) * std::min(j.w, j.h);
    double inset = 1.0;
    Rgba face = opt(j, "color", "white");
    bool shade = j.flag("shade", true);
    std::string border = j.str("border");
    if (!border.empty()) {
        drawTile(cr, inset, inset, j.w - 2 * inset, j.h - 2 * inset, r, colour(border), shade);
        double b = std::max(1.5, std::min(j.w, j.h) * 0.06);
        // The face lies flat on top of the border tile, which carries the shading. With shade on,
        // it stops 5% of the height short so the darker bottom edge stays visible. Taking b off
        // the radius keeps both corners concentric.
        drawTile(cr, inset + b, inset + b, j.w - 2 * (inset + b), j.h - 2 * (inset + b) - (shade ? j.h * 0.05 : 0),
                 std::max(0.0, r - b), face, false);
    } else {
        drawTile(cr, inset, inset, j.w - 2 * inset, j.h - 2 * inset, r, face, shade);
    }
}

void button(cairo_t* cr, const Job& j) {
    Rgba face = opt(j, "color", "white");
    // The default of half the face height gives fully round ends.
    double r = j.num("radius", 0.5) * (j.h - 2);
    drawTile(cr, 1, 1, j.w - 2, j.h - 2, r, face, true);
    std::string text = j.str("text");
    if (!text.empty()) {
        Rgba shadow = face.scaled(0.7);
        // The text sits at 45% of the height, a little above the middle, to balance the dark band
        // along the bottom of the tile. The outline is a darker tone of the face, and the last
        // argument holds the text to 82% of the width.
        drawText(cr, text, j.w / 2, j.h * 0.45, j.h * 0.42, colour("white"), &shadow, j.h * 0.03, j.w * 0.82);
    }
}

void frame(cairo_t* cr, const Job& j) {
    double b = std::max(2.0, std::min(j.w, j.h) * 0.06);
    double r = std::min(j.w, j.h) * 0.16;
    Rgba fill = opt(j, "color", "white"), edge = opt(j, "border", "shade");
    // A stroke is centred on its path, so the path is inset by half the line width plus 1. At 100
    // by 100, b is 6, the path starts at 4 and the border's outer edge lies at 1.
    roundRectPath(cr, b / 2 + 1, b / 2 + 1, j.w - b - 2, j.h - b - 2, r);
    // Filling with preserve keeps the path for the stroke below. A fully transparent colour leaves
    // just the border.
    if (fill.a > 0) { setColour(cr, fill); cairo_fill_preserve(cr); }
    setColour(cr, edge);
    cairo_set_line_width(cr, b);
    cairo_stroke(cr);
}

void gradient(cairo_t* cr, const Job& j) {
    std::string dir = j.str("dir", "down");
    // The manifest gives alpha as a pair from 0 to 255; without it the fade runs from clear to
    // opaque.
    double a0 = 0, a1 = 1;
    if (j.params && j.params->HasMember("alpha")) {
        a0 = (*j.params)["alpha"][0].GetDouble() / 255.0;
        a1 = (*j.params)["alpha"][1].GetDouble() / 255.0;
    }
    Rgba c = opt(j, "color", "navy");
    cairo_pattern_t* p;
    // "left" starts with a0 at the left edge and ends with a1 at the right. "mid" has a0 at both
    // sides and a1 in the centre. Any other value runs from top to bottom.
    if (dir == "left") p = cairo_pattern_create_linear(0, 0, j.w, 0);
    else if (dir == "mid") p = cairo_pattern_create_linear(0, 0, j.w, 0);
    else p = cairo_pattern_create_linear(0, 0, 0, j.h);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a0);
    if (dir == "mid") {
        cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, a1);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, a0);
    } else {
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, a1);
    }
    cairo_rectangle(cr, 0, 0, j.w, j.h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this one must be released here.
    cairo_pattern_destroy(p);
}

void badge(cairo_t* cr, const Job& j) {
    double r = std::min(j.w, j.h) / 2 - 1;
    // The dark disc is 1.5 units lower than the white one, so it shows as a thin edge below. The
    // coloured disc is 3 units smaller and leaves a white rim.
    drawCircle(cr, j.w / 2, j.h / 2 + 1, r, colour("gold_dark"));
    drawCircle(cr, j.w / 2, j.h / 2 - 0.5, r, colour("white"));
    drawCircle(cr, j.w / 2, j.h / 2 - 0.5, r - 3, opt(j, "color", "gold"));
}

void coin(cairo_t* cr, const Job& j) {
    paintCoin(cr, j.w / 2, j.h / 2, std::min(j.w, j.h) / 2 - 1);
}

void coinPile(cairo_t* cr, const Job& j) {
    // With count_from_index the number of coins follows the job's place in its run, so successive
    // frames show a growing pile. Index 0 still draws one coin.
    int n = std::max(1, j.flag("count_from_index", false) ? j.index : int(j.num("count", 3)));
    if (n == 1) { paintCoin(cr, j.w / 2, j.h / 2, std::min(j.w, j.h) * 0.42); return; }
    // A heap: rows from the bottom up, each one coin narrower, sized so the heap fits.
    int bottom = 1;
    while (bottom * (bottom + 1) / 2 < n) ++bottom;
    // bottom is now the smallest base whose full triangle holds n coins: 4 coins need a base of 3,
    // since 2 + 1 is too few. This loop counts the rows really used, here two, with 3 coins and
    // then 1.
    int rows = 0;
    for (int left = n, w = bottom; left > 0; left -= w, --w) ++rows;
    double pitch = 1.5, lift = 1.1;
    // The radius is the largest that fits both ways. For 4 coins in 100 by 100, the width allows
    // 100 / 5.1 = 19.6 and the height 100 / 3.3 = 30.3, so 19.6 is used.
    double r = std::min(j.w / (pitch * (bottom - 1) + 2.1), j.h / (lift * (rows - 1) + 2.2));
    int placed = 0;
    double y = j.h - r * 1.1;
    for (int w = bottom; placed < n; --w) {
        // The top row may be short; its span is worked out from the coins it has, so it stays
        // centred. Rows go bottom up, so higher coins overlap lower ones.
        int inRow = std::min(w, n - placed);
        double span = (inRow - 1) * r * pitch;
        for (int k = 0; k < inRow; ++k) paintCoin(cr, j.w / 2 - span / 2 + k * r * pitch, y, r);
        placed += inRow;
        y -= r * lift;
    }
}

void chest(cairo_t* cr, const Job& j) {
    paintChest(cr, 0, 0, j.w, j.h, j.flag("open", false), j.flag("outline", false));
}

void icon(cairo_t* cr, const Job& j) { paintIcon(cr, j, 0, 0, j.w, j.h); }

void medal(cairo_t* cr, const Job& j) {
    static const Rgba tiers[] = {rgb(205, 127, 50), rgb(205, 127, 50), rgb(196, 204, 214), rgb(255, 200, 40), rgb(150, 226, 255)};
    // Tiers 0 and 1 share a colour, so a job with no tier looks like tier 1. Values outside the
    // table are clamped to its ends.
    Rgba rim = tiers[std::clamp(j.tier, 0, 4)];
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2 - 0.5;
    drawCircle(cr, cx, cy + 0.8, r, rim.scaled(0.7));
    drawCircle(cr, cx, cy, r, rim);
    drawCircle(cr, cx, cy, r * 0.8, colour("navy_mid"));
    // A square of 1.05 r has a half diagonal of about 0.74 r, so its corners stay within the inner
    // disc of 0.8 r.
    double s = r * 1.05;
    drawPictogram(cr, j.pictogram, cx - s / 2, cy - s / 2, s, colour("white"));
}

void ring(cairo_t* cr, const Job& j) {
    double r = std::min(j.w, j.h) / 2;
    drawRing(cr, j.w / 2, j.h / 2, r - r * 0.06 - 1, r * 0.09, opt(j, "color", "white"));
}

void radio(cairo_t* cr, const Job& j) {
    double r = std::min(j.w, j.h) / 2 - 1;
    drawCircle(cr, j.w / 2, j.h / 2, r, colour("white"));
    drawRing(cr, j.w / 2, j.h / 2, r - 1.5, 2.5, colour("slate"));
    if (j.flag("checked", false)) drawCircle(cr, j.w / 2, j.h / 2, r * 0.5, colour("green"));
}

void glow(cairo_t* cr, const Job& j) {
    double r = std::min(j.w, j.h) / 2;
    drawSoftGlow(cr, j.w / 2, j.h / 2, r, opt(j, "color", "white"), j.flag("solid", false) ? 0.7 : 0.1);
}

void glowBox(cairo_t* cr, const Job& j) {
    Rgba c = opt(j, "color", "gold_light");
    // Eight nested boxes add up to a soft edge. Each is inset 3.5% further and slightly stronger,
    // from alpha 0.10 to 0.24, so opacity builds to about 0.78 in the middle. These alphas replace
    // the one in the colour.
    for (int k = 0; k < 8; ++k) {
        double in = k * std::min(j.w, j.h) * 0.035;
        roundRectPath(cr, in, in, j.w - 2 * in, j.h - 2 * in, std::min(j.w, j.h) * 0.16);
        setColour(cr, c.withAlpha(0.1 + k * 0.02));
        cairo_fill(cr);
    }
}

void rays(cairo_t* cr, const Job& j) {
    int n = int(j.num("rays", 16));
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2;
    Rgba c = opt(j, "color", "white");
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, 0.5);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_new_path(cr);
    for (int i = 0; i < n; ++i) {
        // Each ray fills 55% of its slot: with 16 rays a slot is 22.5 degrees and the wedge about
        // 12.4.
        double a = i * 2 * M_PI / n, half = M_PI / n * 0.55;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a - half, a + half);
        cairo_close_path(cr);
    }
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The glow goes on last to cover the point where the wedges meet.
    drawSoftGlow(cr, cx, cy, r * 0.45, c.withAlpha(0.8), 0.2);
}

void spinner(cairo_t* cr, const Job& j) {
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2 * 0.78;
    int steps = 24;
    for (int i = 0; i < steps; ++i) {
        // The 24 pieces run clockwise from the top through 270 degrees, 11.25 each. The extra 0.02
        // radians makes neighbours overlap, which hides the seams.
        double a0 = -M_PI / 2 + i * 1.5 * M_PI / steps, a1 = a0 + 1.5 * M_PI / steps + 0.02;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_set_line_width(cr, r * 0.28);
        // Just the last, brightest piece gets a round cap; on the others it would spill over the
        // neighbours and show as blobs. Alpha climbs from 0.15 to 1 along the arc.
        cairo_set_line_cap(cr, i == steps - 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        setColour(cr, colour("white").withAlpha(0.15 + 0.85 * i / (steps - 1)));
        cairo_stroke(cr);
    }
}

void tooltip(cairo_t* cr, const Job& j) {
    // The tail takes its height from the bubble: at height 100 it is 18, which leaves 78 for the
    // bubble after the margins. The cap of 26 applies from about 144 upwards.
    double tail = std::min(26.0, j.h * 0.18);
    double bw = j.w - 4, bh = j.h - tail - 4;
    // Soft shadow, bubble and a tail at the lower left pointing down.
    for (int pass = 0; pass < 2; ++pass) {
        double off = pass == 0 ? 3 : 0;
        cairo_new_path(cr);
        roundRectPath(cr, 2, 2 + off, bw, bh, 22);
        // The tail's base starts 1 unit inside the bubble's lower edge so the two join.
        cairo_move_to(cr, 40, 2 + bh + off - 1);
        cairo_line_to(cr, 52, 2 + bh + tail + off);
        cairo_line_to(cr, 76, 2 + bh + off - 1);
        cairo_close_path(cr);
        setColour(cr, pass == 0 ? colour("navy").withAlpha(0.25) : colour("white"));
        cairo_fill(cr);
    }
}

void linesBox(cairo_t* cr, const Job& j) {
    // Lyrics are written in white on this box, so it is dark like a music sheet at night.
    drawTile(cr, 1, 1, j.w - 2, j.h - 2, 24, colour("navy_mid"), true);
    int n = int(j.num("lines", 4));
    double top = 22, bottom = j.h - 28;
    for (int i = 0; i < n; ++i) {
        // Lines divide the space evenly, with the last one 2 units above bottom: at height 150
        // four lines fall at 45, 70, 95 and 120.
        double y = top + (bottom - top) * (i + 1) / (n + 0.0) - 2;
        cairo_move_to(cr, 30, y);
        cairo_line_to(cr, j.w - 30, y);
        cairo_set_line_width(cr, 2);
        setColour(cr, colour("slate"));
        cairo_stroke(cr);
    }
    drawPictogram(cr, "note", j.w - 52, 8, 36, colour("steel"));
}

void ribbon(cairo_t* cr, const Job& j) {
    Rgba c = opt(j, "color", "gold");
    double h = j.h, w = j.w, e = h * 0.5;
    setColour(cr, c.scaled(0.75));
    cairo_new_path(cr);
    // The notched ends come first, in a darker tone, and reach 1.4 e inwards while the band starts
    // at e, so the band hides their inner edges. At height 40, e is 20 and the ends run to 28.
    cairo_move_to(cr, 0, h * 0.2); cairo_line_to(cr, e * 1.4, h * 0.2); cairo_line_to(cr, e * 1.4, h); cairo_line_to(cr, 0, h); cairo_line_to(cr, e * 0.5, h * 0.6); cairo_close_path(cr);
    cairo_move_to(cr, w, h * 0.2); cairo_line_to(cr, w - e * 1.4, h * 0.2); cairo_line_to(cr, w - e * 1.4, h); cairo_line_to(cr, w, h); cairo_line_to(cr, w - e * 0.5, h * 0.6); cairo_close_path(cr);
    cairo_fill(cr);
    drawTile(cr, e, 0, w - 2 * e, h * 0.82, h * 0.12, c, true);
}

void popup(cairo_t* cr, const Job& j) {
    Rgba face = opt(j, "color", "white");
    // A face counts as dark when its channels average below one half; the edge and the disc then
    // switch to colours that stand out against it.
    bool dark = face.r + face.g + face.b < 1.5;
    drawTile(cr, 1, 1, j.w - 2, j.h - 2, 26, dark ? colour("gold") : colour("shade"), true);
    // The face leaves 5 units of the edge tile showing at the top and sides but 9 at the bottom,
    // where the edge's shaded band is.
    drawTile(cr, 6, 6, j.w - 12, j.h - 16, 21, face, false);
    double s = j.h * 0.56;
    drawCircle(cr, j.h * 0.52, j.h * 0.47, s * 0.62, dark ? colour("navy") : colour("grey_light"));
    drawPictogram(cr, j.pictogram, j.h * 0.52 - s / 2, j.h * 0.47 - s / 2, s, colour("gold"));
}

void title(cairo_t* cr, const Job& j) {
    Rgba fill = opt(j, "color", "gold"), edge = colour("navy");
    Rgba shadow = colour("navy").withAlpha(0.5);
    // The shadow is the same text moved 2 right and 5 down, drawn first. It needs the same size
    // and width limit as the real title, or a long text would shrink differently in the two.
    drawText(cr, j.str("text"), j.w / 2 + 2, j.h / 2 + 5, j.h * 0.62, shadow, &shadow, j.h * 0.06, j.w * 0.94);
    drawText(cr, j.str("text"), j.w / 2, j.h / 2, j.h * 0.62, fill, &edge, j.h * 0.06, j.w * 0.94);
}

void spotlight(cairo_t* cr, const Job& j) {
    int holes = int(j.num("holes", 1));
    double pad = std::min(j.w, j.h) * 0.08;
    // The group keeps the clearing below to this layer; drawn directly, it would also erase
    // whatever the canvas already holds.
    cairo_push_group(cr);
    roundRectPath(cr, 0, 0, j.w, j.h, pad * 1.5);
    setColour(cr, colour("navy").withAlpha(0.45));
    cairo_fill(cr);
    double cellW = (j.w - pad) / holes;
    // A row of tiles gives its own pitch, so the holes sit over the lobby's tiles.
    const double pitch = j.num("pitch", 0), first = j.num("first", 0);
    for (int i = 0; i < holes; ++i) {
        double x = pad / 2 + i * cellW + pad / 2, y = pad, w = cellW - pad, h = j.h - 2 * pad;
        // With a pitch, first is the centre of the first hole: first 100 and pitch 200 put centres
        // at 100 and 300. The width is capped at pitch - pad / 2 so neighbours keep a gap.
        if (pitch > 0) {
            w = std::min(pitch - pad / 2, j.num("hole_w", w));
            x = first + i * pitch - w / 2;
            y = pad / 2;
            h = j.h - pad;
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        roundRectPath(cr, x, y, w, h, std::min(w, h) * 0.16);
        cairo_fill(cr);
        // The operator has to go back to OVER before the rim is stroked, or the stroke would erase
        // instead of paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        roundRectPath(cr, x, y, w, h, std::min(w, h) * 0.16);
        cairo_set_line_width(cr, std::max(3.0, pad * 0.35));
        setColour(cr, colour("gold_light"));
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void empty(cairo_t* cr, const Job& j) {
    // Touch areas keep a nearly invisible fill so packers and hit tests see their full size.
    cairo_rectangle(cr, 0, 0, j.w, j.h);
    // 1/255 is the smallest alpha that an 8-bit channel can store above zero.
    cairo_set_source_rgba(cr, 1, 1, 1, 1.0 / 255.0);
    cairo_fill(cr);
}

void gear(cairo_t* cr, const Job& j) {
    int teeth = int(j.num("teeth", 8));
    double cx = j.w / 2, cy = j.h / 2, R = std::min(j.w, j.h) / 2 - 1, r = R * 0.78;
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        double a = i * 2 * M_PI / (teeth * 4);
        // Each tooth takes four points: 1 and 2 lie on the outer radius, 0 and 3 on the inner one,
        // which gives flat tops and sloping sides. Eight teeth make 32 points, 11.25 degrees
        // apart.
        double rad = (i % 4 == 1 || i % 4 == 2) ? R : r;
        double x = cx + rad * std::cos(a), y = cy + rad * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // A new sub-path stops cairo from joining the hole to the last tooth with a line.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, R * 0.3, 2 * M_PI, 0);
    // Even-odd filling leaves the inner circle open. The rule remains set on the context after
    // this painter returns.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    Rgba c = opt(j, "color", "gold");
    setColour(cr, c);
    // The path is kept so the stroke outlines both the teeth and the hole.
    cairo_fill_preserve(cr);
    setColour(cr, c.scaled(0.75));
    cairo_set_line_width(cr, R * 0.06);
    cairo_stroke(cr);
}

}  // namespace

void paintCoin(cairo_t* cr, double cx, double cy, double r, double squeeze) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // squeeze narrows the coin for a turning effect, and its sign makes no difference. The floor
    // of 0.06 keeps an edge-on coin visible and avoids a zero scale, which would put the context
    // into an error state. Translating first makes it narrow about its own centre.
    cairo_scale(cr, std::max(0.06, std::fabs(squeeze)), 1.0);
    // This disc reaches 1.03 r below the centre, so callers need to leave a little more than r
    // there.
    drawCircle(cr, 0, r * 0.06, r * 0.97, colour("gold_dark"));
    drawCircle(cr, 0, 0, r * 0.94, colour("gold"));
    drawRing(cr, 0, 0, r * 0.72, r * 0.09, colour("gold_dark").withAlpha(0.8));
    starPath(cr, 0, r * 0.04, r * 0.42, r * 0.18, 5, 0);
    setColour(cr, colour("gold_light"));
    cairo_fill(cr);
    // Shine on the upper left.
    cairo_new_path(cr);
    // With y pointing down, 189 to 252 degrees is the upper left. The arc needs an empty path, or
    // cairo would draw a line to its start.
    cairo_arc(cr, 0, 0, r * 0.82, M_PI * 1.05, M_PI * 1.4);
    cairo_set_line_width(cr, r * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void paintChest(cairo_t* cr, double x, double y, double w, double h, bool open, bool outline) {
    // The margin makes room for the outline: at width 100 it is 6, and the outline copies move by
    // 5.4.
    double m = outline ? std::max(2.0, w * 0.06) : 1.0;
    double bx = x + m, bw = w - 2 * m, top = y + m, bh = h - 2 * m;
    double lidH = bh * 0.42, bodyY = top + lidH;
    // The same shapes are drawn in one of two ways: all white, as a stencil for the outline, or in
    // full colour. The stencil leaves out coins, glow and bands.
    auto shapes = [&](bool silhouette) {
        Rgba wood = silhouette ? colour("white") : colour("wood");
        Rgba dark = silhouette ? colour("white") : colour("wood_dark");
        Rgba band = silhouette ? colour("white") : colour("gold");
        // Body.
        drawTile(cr, bx, bodyY, bw, bh - lidH, bw * 0.06, wood, !silhouette);
        if (open) {
            // Lid thrown back, treasure glowing inside.
            drawTile(cr, bx + bw * 0.04, top - bh * 0.02, bw * 0.92, lidH * 0.55, bw * 0.08, dark, false);
            if (!silhouette) {
                drawSoftGlow(cr, bx + bw / 2, bodyY, bw * 0.45, colour("gold_light"), 0.3);
                for (int k = 0; k < 4; ++k) paintCoin(cr, bx + bw * (0.25 + k * 0.17), bodyY + bh * 0.02 - (k % 2) * bh * 0.06, bw * 0.1);
            }
        } else {
            cairo_new_path(cr);
            roundRectPath(cr, bx, top, bw, lidH + bh * 0.04, bw * 0.14);
            setColour(cr, dark); cairo_fill(cr);
            roundRectPath(cr, bx, top, bw, lidH - bh * 0.02, bw * 0.14);
            setColour(cr, wood); cairo_fill(cr);
        }
        if (!silhouette) {
            for (double fx : {0.18, 0.82}) {
                // The straps cover the full height when closed, but just the body when open, since
                // the lid is then thrown back.
                cairo_rectangle(cr, bx + bw * fx - bw * 0.05, open ? bodyY : top, bw * 0.1, open ? bh - lidH : bh);
                setColour(cr, band); cairo_fill(cr);
            }
            cairo_rectangle(cr, bx, bodyY - bh * 0.03, bw, bh * 0.07);
            setColour(cr, band); cairo_fill(cr);
            drawTile(cr, bx + bw * 0.42, bodyY - bh * 0.06, bw * 0.16, bh * 0.2, bw * 0.03, colour("gold_light"), true);
        }
    };
    // The white stencil is stamped in eight directions around the chest, and the coloured chest
    // drawn last covers all but the rim.
    if (outline) {
        cairo_save(cr);
        cairo_push_group(cr);
        shapes(true);
        cairo_pattern_t* sil = cairo_pop_group(cr);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (!dx && !dy) continue;
                cairo_save(cr);
                cairo_translate(cr, dx * m * 0.9, dy * m * 0.9);
                // A source is fixed to the coordinates in force when it is set, so this must
                // follow the translate for each copy to move.
                cairo_set_source(cr, sil);
                cairo_paint(cr);
                cairo_restore(cr);
            }
        // cairo_pop_group handed over ownership of the pattern, so it is released once the last
        // copy is painted.
        cairo_pattern_destroy(sil);
        cairo_restore(cr);
    }
    shapes(false);
}

void paintIcon(cairo_t* cr, const Job& j, double x, double y, double w, double h) {
    Rgba fg = colour(j.str("color", "white"));
    std::string bg = j.str("bg"), shape = j.str("bgshape", "circle");
    double side = std::min(w, h);
    double cx = x + w / 2, cy = y + h / 2;
    double inner = side;
    if (!bg.empty()) {
        Rgba b = colour(bg);
        if (shape == "rounded") {
            drawTile(cr, cx - side / 2 + 1, cy - side / 2 + 1, side - 2, side - 2, side * 0.22, b, true);
        } else if (shape == "tab") {
            drawTile(cr, x + 1, y + 1, w - 2, h - 2, h * 0.4, b, false);
        } else {
            double r = side / 2 - 1;
            drawCircle(cr, cx, cy + r * 0.06, r, b.scaled(0.78));
            drawCircle(cr, cx, cy, r * 0.96, b);
            std::string ring = j.str("ring");
            if (!ring.empty()) drawRing(cr, cx, cy, r * 0.9, r * 0.1, colour(ring));
        }
        // The pictogram shrinks to sit inside its background: for a side of 100 it is 58 on a disc
        // or rounded tile, 80 on a tab and 96 with no background.
        inner = side * (shape == "tab" ? 0.8 : 0.58);
    } else {
        inner = side * 0.96;
    }
    // Wide icons (double arrow, camera) use the full width.
    double pw = std::min(w, h) == h && w > h * 1.3 ? std::min(w * 0.96, h * 2.0) : inner;
    // Past 1.3 times as wide as high, an icon without a background is drawn as a unit square and
    // stretched. At 120 by 60 it becomes 115.2 by 57.6; the width is capped at twice the height.
    // With a background, it stays square.
    if (w > h * 1.3 && bg.empty()) {
        cairo_save(cr);
        cairo_translate(cr, cx - pw / 2, cy - h * 0.48);
        cairo_scale(cr, pw, h * 0.96);
        cairo_push_group(cr);
        drawPictogram(cr, j.pictogram, 0, 0, 1, fg);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    drawPictogram(cr, j.pictogram, cx - inner / 2, cy - inner / 2, inner, fg);
}

bool hasPainter(const std::string& kind) { return painters().count(kind) > 0; }

// An unknown kind returns false before anything is drawn.
bool paint(cairo_t* cr, const Job& job) {
    auto it = painters().find(job.draw);
    if (it == painters().end()) return false;
    it->second(cr, job);
    return true;
}

// The keys are the strings that manifest entries use as "draw", so renaming one breaks the entries
// that name it. A new painter in this group cannot be reached until it is listed here.
void addShapePainters(PainterTable& t) {
    t["tile"] = tile;
    t["button"] = button;
    t["frame"] = frame;
    t["gradient"] = gradient;
    t["badge"] = badge;
    t["coin"] = coin;
    t["coin_pile"] = coinPile;
    t["chest"] = chest;
    t["icon"] = icon;
    t["medal"] = medal;
    t["ring"] = ring;
    t["radio"] = radio;
    t["glow"] = glow;
    t["glow_box"] = glowBox;
    t["rays"] = rays;
    t["spinner"] = spinner;
    t["tooltip"] = tooltip;
    t["lines_box"] = linesBox;
    t["ribbon"] = ribbon;
    t["popup"] = popup;
    t["title"] = title;
    t["spotlight"] = spotlight;
    t["empty"] = empty;
    t["gear"] = gear;
}

}  // namespace art

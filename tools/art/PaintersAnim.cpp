// PaintersAnim.cpp: frame runs; each painter draws frame t (0 first .. 1 last) of one motion.
#include "tools/art/Canvas.h"
#include "tools/art/Painters.h"
#include "tools/art/Pictograms.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Keys and slots: a 63-unit face inside the 69-unit frame leaves room for the pop overshoot.
constexpr double kKeyFace = 63.0 / 69.0;

// The shorter side decides, so the key stays square in a frame of any proportions. A 69 by 69 job
// gives 63, which leaves 3 units on each side at rest.
double keySide(const Job& j) { return std::min(j.w, j.h) * kKeyFace; }

// Frame 0 bypasses the easing and shows the key at 0.12 of its size with alpha 0.3. Alpha then
// climbs by 2.5 per unit of t and meets its cap at t = 0.28, so the key is opaque for the rest of
// the pop.
void keyAppear(cairo_t* cr, const Job& j) {
    double t = j.t();
    double s = t <= 0 ? 0.12 : 0.12 + 0.88 * easeOutBack(t, 1.4);
    double alpha = std::min(1.0, 0.3 + t * 2.5);
    double k = keySide(j);
    drawKey(cr, j.w / 2, j.h / 2, k, k, s, colour(j.str("color", "white")), alpha);
}

// The scale has two stages: a linear swell over the first fifth, then an eased shrink. Both
// formulas meet at 1.12 when t = 0.2, so a change to one peak must be copied to the other or the
// key jumps. Fading starts later, at t = 0.6: alpha is 0.5 at t = 0.8 and 0 at the end.
void keyVanish(cairo_t* cr, const Job& j) {
    double t = j.t(), k = keySide(j);
    double s = t < 0.2 ? 1 + 0.12 * (t / 0.2) : 1.12 * (1 - easeInOut((t - 0.2) / 0.7));
    drawKey(cr, j.w / 2, j.h / 2, k, k, s, colour(j.str("color", "green")), 1 - std::max(0.0, t - 0.6) / 0.4);
    if (t > 0.35 && t < 1) {
        double u = (t - 0.35) / 0.65;
        // Six sparkles, 60 degrees apart, fly from 0.2 to 0.55 of the key side, ending just past
        // the resting edge at 0.5. Their size drops from 7 to 1 as they fade.
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3 + 0.4;
            double d = k * (0.2 + 0.35 * u);
            drawSparkle(cr, j.w / 2 + d * std::cos(a), j.h / 2 + d * std::sin(a), 6 * (1 - u) + 1,
                        colour("green_light").withAlpha(1 - u));
        }
    }
}

// The white key is the base of each frame, and a second, greener key is laid over it through a
// clip. Frame 0 returns after the base, so it is a plain white key.
void keyWhiteToGreen(cairo_t* cr, const Job& j) {
    double t = easeInOut(j.t()), k = keySide(j);
    double x = (j.w - k) / 2, y = (j.h - k) / 2;
    drawKey(cr, j.w / 2, j.h / 2, k, k, 1, colour("white"));
    if (t <= 0) return;
    // Green rises from the bottom; at the end it covers the key exactly.
    cairo_save(cr);
    // y grows downward, so the clip starts at this level and covers what lies below it. In a 69
    // unit frame k is 63 and y is 3, so an eased t of 0.5 puts the level at 34.5, the middle of
    // the key.
    double level = y + k * (1 - t);
    cairo_rectangle(cr, 0, level, j.w, j.h);
    cairo_clip(cr);
    // The mix weight starts at 0.55, so the rising part stands out from the white at once, and
    // reaches its cap when the eased t is 0.45.
    drawKey(cr, j.w / 2, j.h / 2, k, k, 1, colour("white").mix(colour("green"), std::min(1.0, 0.55 + t)));
    cairo_restore(cr);
    // The bright surface line comes after the restore because it straddles the level by 1.5 units;
    // inside the clip its upper half would be lost. The last frame omits it and ends on the plain
    // key.
    if (t < 1) {
        cairo_rectangle(cr, x + 3, level - 1.5, k - 6, 3);
        setColour(cr, colour("green_light").withAlpha(0.9));
        cairo_fill(cr);
    }
}

// The pop is squeezed into the first 60% of the run. The clamp holds the eased value at its end
// point afterwards, so the key rests while the ring finishes.
void keyChange(cairo_t* cr, const Job& j) {
    double t = j.t(), k = keySide(j);
    double s = 0.25 + 0.75 * easeOutBack(std::min(1.0, t / 0.6), 2.0);
    drawKey(cr, j.w / 2, j.h / 2, k, k, s, colour("green"));
    // The flash is a white key over the green one, drawn at the same scale so that it covers it.
    // Its alpha is 1 at t = 0, 0.5 at t = 0.25 and gone from t = 0.5.
    double flash = std::max(0.0, 1 - t / 0.5);
    if (flash > 0) drawKey(cr, j.w / 2, j.h / 2, k, k, s, colour("white"), flash);
    if (t > 0.15 && t < 1) {
        double u = (t - 0.15) / 0.85;
        // The ring grows from 0.3 to 0.5 of the key side, which is the key's resting edge, and
        // thins from 4.5 to 0.5 units.
        drawRing(cr, j.w / 2, j.h / 2, k * (0.3 + 0.2 * u), 4 * (1 - u) + 0.5, colour("white").withAlpha(1 - u));
    }
}

// Frame 0 stays empty. Later frames paint the whole green tile through two clips, the tile outline
// and a growing circle; cairo intersects them, so the colour spreads from the centre but keeps the
// rounded corners.
void fillGreen(cairo_t* cr, const Job& j) {
    double t = j.t();
    if (t <= 0) return;
    double r = std::min(j.w, j.h) * 0.18;
    cairo_save(cr);
    roundRectPath(cr, 1, 1, j.w - 2, j.h - 2, r);
    cairo_clip(cr);
    // A corner lies half a diagonal from the centre, so 0.56 carries the circle past it by the
    // end. A 60 by 80 frame has a diagonal of 100: the corner is 50 away and the final radius is
    // 56.
    double rad = easeInOut(t) * std::hypot(j.w, j.h) * 0.56;
    cairo_new_path(cr);
    cairo_arc(cr, j.w / 2, j.h / 2, rad, 0, 2 * M_PI);
    cairo_clip(cr);
    drawTile(cr, 1, 1, j.w - 2, j.h - 2, r, colour("green"), true);
    cairo_restore(cr);
    // The rim needs a fresh clip with the tile outline alone, since the circle's clip would cut
    // off the outer half of the ring.
    if (t < 1) {
        cairo_save(cr);
        roundRectPath(cr, 1, 1, j.w - 2, j.h - 2, r);
        cairo_clip(cr);
        drawRing(cr, j.w / 2, j.h / 2, rad, 2.5, colour("green_light").withAlpha(0.9));
        cairo_restore(cr);
    }
}

// Works from the frame index, not from t: index 0 is the tile at rest with no copies, and index k
// has k copies. A dir other than "across" moves the tile down.
void slide(cairo_t* cr, const Job& j) {
    bool across = j.str("dir", "across") == "across";
    int k = j.index;
    double r = std::min(j.w, j.h) * 0.18;
    // Higher frames squash the tile along the motion and leave fading copies behind it.
    double squash = 1 - 0.07 * k;
    // The farthest copy goes first so that nearer, stronger ones lie over it. The copies are 7
    // units apart, with alpha 0.33, 0.21 and 0.09 for g = 1, 2 and 3.
    for (int g = k; g >= 1; --g) {
        double off = g * 7.0;
        double a = 0.45 - g * 0.12;
        if (across) drawTile(cr, 1 - off, 1, (j.w - 2) * squash, j.h - 2, r, colour("white"), false, a);
        else drawTile(cr, 1, 1 - off, j.w - 2, (j.h - 2) * squash, r, colour("white"), false, a);
    }
    // The start is pushed forward by the length lost to the squash, so the leading edge stays at w
    // - 1 in each frame and the tile shortens from behind.
    if (across) drawTile(cr, 1 + (j.w - 2) * (1 - squash), 1, (j.w - 2) * squash, j.h - 2, r, colour("white"), k == 0);
    else drawTile(cr, 1, 1 + (j.h - 2) * (1 - squash), j.w - 2, (j.h - 2) * squash, r, colour("white"), k == 0);
}

// At full scale 4 units remain at each side and 3 above and below, as room for the overshoot. The
// radius follows the current height, which keeps the pill shape at any scale. Alpha reaches 1 at t
// = 0.25.
void buttonPop(cairo_t* cr, const Job& j) {
    double t = j.t();
    double s = t <= 0 ? 0.1 : 0.1 + 0.9 * easeOutBack(t, 1.8);
    double bw = (j.w - 8) * s, bh = (j.h - 6) * s;
    drawTile(cr, j.w / 2 - bw / 2, j.h / 2 - bh / 2, bw, bh, bh / 2, colour(j.str("color", "purple")), true,
             std::min(1.0, 0.25 + t * 3));
}

// Draws just the moving highlight. The first and last frames are empty, so the run starts and ends
// without a trace of it. The clip's left and top insets, 4 and 3, match those of buttonPop at full
// scale.
void shine(cairo_t* cr, const Job& j) {
    double t = j.t();
    if (t <= 0 || t >= 1) return;
    cairo_save(cr);
    roundRectPath(cr, 4, 3, j.w - 8, j.h - 6 - j.h * 0.07, (j.h - 6) / 2);
    cairo_clip(cr);
    // The centre travels from -0.25 to 1.25 of the width, so the band enters and leaves through
    // the edges.
    double cx = -0.25 * j.w + t * 1.5 * j.w, band = j.h * 0.5;
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - band, 0, cx + band, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_new_path(cr);
    // The shape leans, top to the right, but the gradient is purely horizontal. Where the shape
    // reaches beyond cx - band or cx + band, the gradient's end stops carry on with alpha 0 and
    // nothing shows.
    double slant = j.h * 0.4;
    cairo_move_to(cr, cx - band + slant, 0);
    cairo_line_to(cr, cx + band + slant, 0);
    cairo_line_to(cr, cx + band - slant, j.h);
    cairo_line_to(cr, cx - band - slant, j.h);
    cairo_close_path(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// Index 0 is the button at rest, 1 is pressed (smaller and darker), and from 2 on the cross turns.
void xButton(cairo_t* cr, const Job& j) {
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2 - 1.5;
    double angle = 0, scale = 1;
    Rgba face = colour("navy_light");
    if (j.index == 1) { scale = 0.9; face = face.scaled(0.8); }
    if (j.index >= 2) {
        // Index 5 gives u = 0.5 and the tightest scale, 0.88. Index 8 ends at half a turn with the
        // scale back at 1, where the cross looks as it did at rest, so the run closes without a
        // jump.
        double u = (j.index - 2) / 6.0;  // 2..8: one full quarter-symmetric turn, a squeeze midway
        angle = easeInOut(u) * M_PI;
        scale = 1 - 0.12 * std::sin(u * M_PI);
    }
    drawCircle(cr, cx, cy + 1.2, r * scale, colour("navy"));
    drawCircle(cr, cx, cy, r * scale, face);
    drawRing(cr, cx, cy, r * scale - 1.5, 3, colour("white"));
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    double s = r * 0.9 * scale;
    // Pictograms are placed by their top left corner, so -s / 2 centres the cross on the origin it
    // rotates about.
    drawPictogram(cr, "cross", -s / 2, -s / 2, s, colour("white"));
    cairo_restore(cr);
}

// The index picks a separate still, with no use of t. Index 0 and values above 4 fall to the
// default, the tile at rest.
void tileStates(cairo_t* cr, const Job& j) {
    double r = std::min(j.w, j.h) * 0.2;
    Rgba white = colour("white"), shade = colour("shade");
    switch (j.index) {
    case 1:  // pressed: sunk into its shadow
        drawTile(cr, 3, 6, j.w - 6, j.h - 8, r, white.scaled(0.9), false);
        break;
    case 2:
    case 3: {  // leaving: the face lights up with inner outlines
        drawTile(cr, 1, 1, j.w - 2, j.h - 2, r, white, true);
        int rings = j.index - 1;
        for (int i = 0; i < rings; ++i) {
            // Index 2 draws one outline and index 3 two, at insets 7 and 14. The radius shrinks
            // with the inset to keep the corners concentric: a 100 unit tile has r = 20, giving 13
            // and 6, and the floor of 2 guards small tiles.
            double in = 7 + i * 7;
            roundRectPath(cr, in, in, j.w - 2 * in, j.h - 2 * in - j.h * 0.06, std::max(2.0, r - in));
            cairo_set_line_width(cr, 3);
            setColour(cr, shade);
            cairo_stroke(cr);
        }
        break;
    }
    case 4:  // last flash: a broad shine band across the face
        drawTile(cr, 1, 1, j.w - 2, j.h - 2, r, white, true);
        cairo_save(cr);
        roundRectPath(cr, 1, 1, j.w - 2, j.h - 2, r);
        cairo_clip(cr);
        // The band leans left on its way down and ends at -0.1 of the width; the clip trims that
        // part to the tile's edge.
        cairo_move_to(cr, j.w * 0.2, 0); cairo_line_to(cr, j.w * 0.6, 0); cairo_line_to(cr, j.w * 0.3, j.h); cairo_line_to(cr, -j.w * 0.1, j.h);
        cairo_close_path(cr);
        setColour(cr, shade.withAlpha(0.6));
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    default:
        drawTile(cr, 1, 1, j.w - 2, j.h - 2, r, white, true);
    }
}

// A light plate: its "LEVEL n" text is navy.
void drawPlate(cairo_t* cr, double x, double w, double h, double alpha = 1) {
    // Two nested pills. The inner one sits 3 units inside the outer at the top and sides but 7
    // units at the bottom, which leaves a thicker lower rim.
    drawTile(cr, x + 1, 1, w - 2, h - 2, (h - 2) / 2, colour("steel"), true, alpha);
    drawTile(cr, x + 4, 4, w - 8, h - 12, (h - 12) / 2, colour("sky"), false, alpha);
}

void plate(cairo_t* cr, const Job& j) { drawPlate(cr, 0, j.w, j.h); }

void plateRun(cairo_t* cr, const Job& j) {
    bool left = j.str("side", "left") == "left";
    double t = j.t();
    if (j.index == 0) {
        // Frame 0 is the plate in flight: speed streaks trail on its side.
        for (int i = 1; i <= 3; ++i) {
            double off = (left ? -1 : 1) * i * 10.0;
            // The trailing plates come before the solid one, which covers most of them. Their
            // alphas are 0.22, 0.14 and 0.06 at offsets of 10, 20 and 30 units.
            drawPlate(cr, off, j.w, j.h, 0.3 - i * 0.08);
        }
        drawPlate(cr, 0, j.w, j.h);
        return;
    }
    // Frames 1..N: the plate lands with a squash that springs back, and a shine runs across it
    // from its side.
    double wob = std::exp(-4 * t) * std::cos(t * 3 * M_PI);
    // The damped cosine starts at a width of 92% and swings slightly past 100% before settling; at
    // t = 1 about 0.15% is left. The edge on the plate's own side stays fixed, so the right plate
    // moves its x instead.
    double w = j.w * (1 - 0.08 * wob);
    double x = left ? 0 : j.w - w;
    drawPlate(cr, x, w, j.h);
    if (t < 1) {
        cairo_save(cr);
        roundRectPath(cr, x + 4, 4, w - 8, j.h - 12, (j.h - 12) / 2);
        cairo_clip(cr);
        double cx = left ? j.w * (t * 1.4 - 0.2) : j.w * (1.2 - t * 1.4);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - 30, 0, cx + 30, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_rectangle(cr, 0, 0, j.w, j.h);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
}

// The swell peaks halfway at 1.22. With R at 0.4 of the shorter side that makes 0.488, so the
// points stay within the half frame.
void starTwinkle(cairo_t* cr, const Job& j) {
    double t = j.t();
    double cx = j.w / 2, cy = j.h / 2, R = std::min(j.w, j.h) * 0.4;
    double s = 1 + 0.22 * std::sin(t * M_PI);
    double rot = t * 2 * M_PI / 5;  // one point's turn, so the last frame matches the first
    // The sine runs over exactly the window in the test, from 0.2 to 0.9, so the glow fades in
    // from nothing and out again. Change the window and the divisor 0.7 together; the sparkle
    // below pairs 0.3, 0.8 and 0.5 in the same way.
    if (t > 0.2 && t < 0.9) drawSoftGlow(cr, cx, cy, R * 1.25, colour("gold_light").withAlpha(0.8 * std::sin((t - 0.2) / 0.7 * M_PI)));
    starPath(cr, cx, cy + 0.6, R * s, R * s * 0.45, 5, rot);
    setColour(cr, colour("gold_dark"));
    cairo_fill(cr);
    starPath(cr, cx, cy, R * s, R * s * 0.45, 5, rot);
    setColour(cr, colour("gold"));
    cairo_fill(cr);
    if (t > 0.3 && t < 0.8) drawSparkle(cr, cx + R * 0.5, cy - R * 0.5, R * 0.5 * std::sin((t - 0.3) / 0.5 * M_PI), colour("white"));
}

// The ring widens from 0.42 to 0.92 of the half frame while its alpha falls to 0.15, so the last
// frame still shows a faint ring. Ten sparkles, 36 degrees apart, ride just outside its radius and
// turn by 0.6 radians over the run.
void ringBurst(cairo_t* cr, const Job& j) {
    double t = j.t();
    double cx = j.w / 2, cy = j.h / 2, R = std::min(j.w, j.h) / 2;
    double r = R * (0.42 + 0.5 * easeInOut(t));
    double a = 1 - t * 0.85;
    drawRing(cr, cx, cy, r, R * 0.1 * (1 - t) + 1.5, colour("gold_light").withAlpha(a));
    for (int i = 0; i < 10; ++i) {
        double ang = i * M_PI / 5 + t * 0.6;
        drawSparkle(cr, cx + r * 1.02 * std::cos(ang), cy + r * 1.02 * std::sin(ang), R * 0.08 * (1 - t) + 1,
                    colour("white").withAlpha(a));
    }
}

// Three phases: the pop until t = 0.35, a wobble of 4% until 0.65, then a still text with a shine.
// The wobble is one whole sine period, so it begins and ends at scale 1. A shineT of -1 means no
// shine yet.
void textPop(cairo_t* cr, const Job& j) {
    double t = j.t();
    double s, shineT = -1;
    if (t < 0.35) s = easeOutBack(t / 0.35, 2.5);
    else if (t < 0.65) s = 1 + 0.04 * std::sin((t - 0.35) / 0.3 * 2 * M_PI);
    else { s = 1; shineT = (t - 0.65) / 0.35; }
    // Cairo puts a context into an error state when it is scaled by zero, and later drawing on it
    // is ignored. Tiny scales therefore leave the frame empty.
    if (s <= 0.01) return;
    cairo_save(cr);
    cairo_translate(cr, j.w / 2, j.h / 2);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -j.w / 2, -j.h / 2);
    std::string text = j.str("text");
    Rgba edge = colour("navy"), shadow = colour("navy").withAlpha(0.5), gold = colour("gold");
    // Sized so the pop's overshoot (about 1.2x) stays inside the frame.
    double size = j.h * 0.5, maxW = j.w * 0.76;
    // The shadow uses one colour for both face and edge, so its outline has the same extent as the
    // edged gold text drawn over it.
    drawText(cr, text, j.w / 2 + 2, j.h / 2 + 4, size, shadow, &shadow, j.h * 0.05, maxW);
    drawText(cr, text, j.w / 2, j.h / 2, size, gold, &edge, j.h * 0.05, maxW);
    if (shineT >= 0 && shineT < 1) {
        // The group catches the letters alone, and their alpha then masks the band so the shine
        // stays inside the glyphs. Position, size and maxW must equal those of the gold text or
        // the two drift apart. The popped pattern belongs to this function, hence the destroy.
        cairo_push_group(cr);
        drawText(cr, text, j.w / 2, j.h / 2, size, colour("white"), nullptr, 0, maxW);
        cairo_pattern_t* textMask = cairo_pop_group(cr);
        double cx = -0.2 * j.w + shineT * 1.4 * j.w;
        cairo_pattern_t* band = cairo_pattern_create_linear(cx - 40, 0, cx + 40, 0);
        cairo_pattern_add_color_stop_rgba(band, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(band, 0.5, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(band, 1, 1, 1, 1, 0);
        cairo_set_source(cr, band);
        cairo_mask(cr, textMask);
        cairo_pattern_destroy(band);
        cairo_pattern_destroy(textMask);
    }
    cairo_restore(cr);
}

void coinSpin(cairo_t* cr, const Job& j) {
    // The last frame stops one step short of a full turn, so a loop does not show the same view
    // twice. With first 0 and last 7, the final angle is 7/8 of a turn and index 2 is edge-on. The
    // cosine turns negative for the far half, which also flips the small sideways shift.
    double a = j.t() * 2 * M_PI * (j.last - j.first) / (j.last - j.first + 1.0);
    double squeeze = std::cos(a);
    double r = std::min(j.w, j.h) / 2 - 1;
    // The coin's edge shows as a darker sliver while it is turned.
    paintCoin(cr, j.w / 2 + (squeeze < 0 ? -1 : 1) * r * 0.05 * (1 - std::fabs(squeeze)), j.h / 2, r, squeeze);
}

}  // namespace

// The keys are the painter kinds. Assigning through [] replaces an earlier painter of the same
// name, so names must be unique across the families that share the table.
void addAnimationPainters(PainterTable& t) {
    t["key_appear"] = keyAppear;
    t["key_vanish"] = keyVanish;
    t["key_white_to_green"] = keyWhiteToGreen;
    t["key_change"] = keyChange;
    t["fill_green"] = fillGreen;
    t["slide"] = slide;
    t["button_pop"] = buttonPop;
    t["shine"] = shine;
    t["x_button"] = xButton;
    t["tile_states"] = tileStates;
    t["plate"] = plate;
    t["plate_run"] = plateRun;
    t["star_twinkle"] = starTwinkle;
    t["ring_burst"] = ringBurst;
    t["text_pop"] = textPop;
    t["coin_spin"] = coinSpin;
}

}  // namespace art

// PaintersPictures.cpp: whole pictures: the maker's logo, the splash brain, the help pages,
// fallback pictures and the confetti piece.
#include "tools/art/Canvas.h"
#include "tools/art/Painters.h"
#include "tools/art/Pictograms.h"

#include <cmath>

namespace art {
namespace {

// A square of side h on the left holds the moon and pebble. The wordmark is centred in the
// remaining j.w - h, with 10 units held back from its largest width, so the job must be clearly
// wider than it is high.
void logo(cairo_t* cr, const Job& j) {
    double h = j.h;
    // Crescent moon over a round pebble, then the wordmark.
    double mx = h * 0.5, my = h * 0.42, mr = h * 0.3;
    // The crescent is a gold disc with a second disc erased from it. The group confines the CLEAR
    // operator to this layer; drawn directly, it would punch a hole in whatever the canvas already
    // holds. The second disc's colour has no effect.
    cairo_push_group(cr);
    drawCircle(cr, mx, my, mr, colour("gold"));
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    drawCircle(cr, mx + mr * 0.45, my - mr * 0.3, mr * 0.82, colour("white"));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_save(cr);
    cairo_translate(cr, mx, h * 0.8);
    // Scaling turns the circle into a flat ellipse, 0.256h by 0.112h in half axes, without needing
    // an ellipse path.
    cairo_scale(cr, 1.6, 0.7);
    drawCircle(cr, 0, 0, h * 0.16, colour("steel"));
    cairo_restore(cr);
    drawText(cr, "moonpebble", h + (j.w - h) / 2, h * 0.55, h * 0.3, colour("white"), nullptr, 0, j.w - h - 10);
}

// Lobe centres are fractions of width and height, but radii follow the height alone, so the lobes
// stay round and spread apart in a wider job.
void brain(cairo_t* cr, const Job& j) {
    Rgba pink = colour("pink"), dark = colour("pink").scaled(0.8);
    double w = j.w, h = j.h;
    struct Lobe { double x, y, r; };
    const Lobe lobes[] = {{0.3, 0.35, 0.22}, {0.5, 0.26, 0.24}, {0.7, 0.35, 0.22}, {0.25, 0.6, 0.2},
                          {0.48, 0.58, 0.26}, {0.72, 0.6, 0.2}, {0.58, 0.78, 0.14}};
    // The dark discs, 3 units lower, all go down before the pink ones. Drawing each lobe's pair in
    // turn would leave dark rims across its neighbours.
    for (const auto& l : lobes) drawCircle(cr, l.x * w, l.y * h + 3, l.r * h, dark);
    for (const auto& l : lobes) drawCircle(cr, l.x * w, l.y * h, l.r * h, pink);
    // Folds.
    cairo_set_line_width(cr, h * 0.03);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, dark);
    cairo_move_to(cr, w * 0.5, h * 0.12); cairo_curve_to(cr, w * 0.45, h * 0.35, w * 0.55, h * 0.5, w * 0.5, h * 0.8); cairo_stroke(cr);
    cairo_move_to(cr, w * 0.2, h * 0.45); cairo_curve_to(cr, w * 0.3, h * 0.5, w * 0.35, h * 0.4, w * 0.42, h * 0.44); cairo_stroke(cr);
    cairo_move_to(cr, w * 0.62, h * 0.46); cairo_curve_to(cr, w * 0.7, h * 0.4, w * 0.75, h * 0.5, w * 0.82, h * 0.46); cairo_stroke(cr);
    cairo_move_to(cr, w * 0.3, h * 0.72); cairo_curve_to(cr, w * 0.36, h * 0.66, w * 0.4, h * 0.74, w * 0.44, h * 0.7); cairo_stroke(cr);
}

// A phone screen: dark page with a top bar.
void screen(cairo_t* cr, const Job& j, double& x, double& y, double& w, double& h) {
    // The page rectangle goes back to the caller through the references, and the tutorial places
    // its content relative to it. The bar ends 52 units below y and the coin sits on its middle
    // line, y + 32.
    x = 20; y = 10; w = j.w - 40; h = j.h - 20;
    drawTile(cr, x, y, w, h, 30, colour("navy"), true);
    cairo_rectangle(cr, x + 12, y + 12, w - 24, 40);
    setColour(cr, colour("navy_mid"));
    cairo_fill(cr);
    paintCoin(cr, x + w - 40, y + 32, 13);
}

// Four tiles share the width with five gaps, so w = 300 gives a side of 60. Tiles count row by row
// from 0 and are locked from lockedFrom on; a value of rows * 4 or more locks none.
void tiles(cairo_t* cr, double x, double y, double w, int rows, int lockedFrom) {
    double gap = 12, side = (w - gap * 5) / 4;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) {
            int i = r * 4 + c;
            // The extra 18 in the row step makes room for the caption strip, which ends 12 units
            // below its tile.
            double tx = x + gap + c * (side + gap), ty = y + r * (side + gap + 18);
            bool locked = i >= lockedFrom;
            drawTile(cr, tx, ty, side, side, side * 0.2, locked ? colour("slate") : colour("green"), true);
            static const char* icons[] = {"popcorn", "clapper", "note", "paw", "crown", "cassette", "burger", "globe"};
            // Eight icons for a possible twelve tiles: the third row starts again with the first
            // four.
            drawPictogram(cr, icons[i % 8], tx + side * 0.2, ty + side * 0.18, side * 0.6, colour("white"));
            if (locked) drawPictogram(cr, "lock", tx + side * 0.62, ty - side * 0.08, side * 0.42, colour("white"));
            cairo_rectangle(cr, tx + side * 0.15, ty + side + 6, side * 0.7, 6);
            setColour(cr, colour("steel"));
            cairo_fill(cr);
        }
}

// Paints a fixed crossword-like pattern: the highlighted row's first five cells, column 1 down to
// row 4, row 4 from column 2, and column 5 from row 2.
void board(cairo_t* cr, double x, double y, double cell, int cols, int rows, int highlightRow) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            bool active = (r == highlightRow && c < 5) || (c == 1 && r < 5) || (r == 4 && c > 1) || (c == 5 && r > 1);
            // The highlight test comes before white, so a cell shared by the highlighted row and
            // column 1 turns purple.
            Rgba f = !active ? colour("navy_mid") : (r == highlightRow && c < 5) ? colour("purple") : colour("white");
            drawTile(cr, x + c * (cell + 4), y + r * (cell + 4), cell, cell, cell * 0.18, f, active);
        }
}

// n keys share the width with n + 1 gaps, so w = 350 and n = 6 give keys of 49. drawKey takes the
// centre, hence the added k / 2.
void keys(cairo_t* cr, double x, double y, double w, int n, const Rgba& c) {
    double gap = 8, k = (w - gap * (n + 1)) / n;
    for (int i = 0; i < n; ++i) drawKey(cr, x + gap + i * (k + gap) + k / 2, y + k / 2, k, k, 1, c);
}

// Four weeks of seven, with days counted from 0. Days 0 to 8 carry a tick. Pass -1 to lock none; a
// locked day below 9 would get both marks.
void calendarGrid(cairo_t* cr, double x, double y, double w, int lockedDay) {
    double cell = w / 7;
    for (int d = 0; d < 28; ++d) {
        double cx = x + (d % 7 + 0.5) * cell, cy = y + (d / 7 + 0.5) * cell;
        bool done = d < 9, locked = d == lockedDay;
        drawCircle(cr, cx, cy, cell * 0.4, locked ? colour("slate") : colour("green"));
        if (done) drawPictogram(cr, "tick", cx - cell * 0.22, cy - cell * 0.22, cell * 0.44, colour("white"));
        if (locked) drawPictogram(cr, "lock", cx - cell * 0.22, cy - cell * 0.24, cell * 0.44, colour("white"));
    }
}

void hand(cairo_t* cr, double x, double y, double s) { drawPictogram(cr, "hand", x, y, s, colour("white")); }

// The index, 1 to 8, chooses what is drawn on a shared phone page. Other values leave the page
// bare.
void tutorial(cairo_t* cr, const Job& j) {
    double x, y, w, h;
    screen(cr, j, x, y, w, h);
    // Content starts 18 units below the top bar.
    double top = y + 70;
    switch (j.index) {
    case 1:
        tiles(cr, x, top + 20, w, 3, 12);
        hand(cr, x + w * 0.18, top + 90, 70);
        break;
    case 2:
        tiles(cr, x, top + 20, w, 3, 4);
        for (int i = 0; i < 3; ++i) paintCoin(cr, x + w * 0.35 + i * 40, top + 360 - (i % 2) * 12, 20);
        break;
    case 3: {
        // Eight steps of cell + 4 fill w - 40, so a width of 360 gives cells of 36.
        double cell = (w - 40) / 8 - 4;
        board(cr, x + 20, top + 10, cell, 8, 8, 2);
        // This is the middle of row 2, the row passed to board() as the highlight; move both
        // together or the arrow leaves the word. The line below covers five cells, the length of
        // the purple run.
        double ay = top + 10 + 2 * (cell + 4) + cell / 2;
        cairo_move_to(cr, x + 30, ay); cairo_line_to(cr, x + 20 + 5 * (cell + 4) - 8, ay);
        cairo_set_line_width(cr, 6); setColour(cr, colour("gold")); cairo_stroke(cr);
        drawPictogram(cr, "chevron", x + 20 + 5 * (cell + 4) - 26, ay - 14, 28, colour("gold"));
        hand(cr, x + 20 + 3 * (cell + 4), ay + 6, 70);
        break;
    }
    case 4: {
        drawTile(cr, x + 40, top + 10, w - 80, 170, 16, colour("white"), true);
        {
            double px = x + 60, py = top + 26, ps = 130;
            drawTile(cr, px, py, ps, ps, 10, colour("sky"), false);
            drawCircle(cr, px + ps * 0.72, py + ps * 0.3, ps * 0.12, colour("gold"));
            cairo_move_to(cr, px, py + ps); cairo_line_to(cr, px + ps * 0.4, py + ps * 0.45); cairo_line_to(cr, px + ps * 0.7, py + ps);
            setColour(cr, colour("green")); cairo_fill(cr);
        }
        drawCircle(cr, x + w - 120, top + 95, 55, colour("gold"));
        drawCircle(cr, x + w - 140, top + 80, 8, colour("ink"));
        drawCircle(cr, x + w - 100, top + 80, 8, colour("ink"));
        // With y pointing down, angles from 0.3 to M_PI - 0.3 pass through the lower half of the
        // circle, so the arc is a smile.
        cairo_new_path(cr); cairo_arc(cr, x + w - 120, top + 100, 30, 0.3, M_PI - 0.3);
        cairo_set_line_width(cr, 7); setColour(cr, colour("ink")); cairo_stroke(cr);
        drawTile(cr, x + 40, top + 200, w - 80, 80, 14, colour("white"), true);
        for (int i = 0; i < 3; ++i) { cairo_rectangle(cr, x + 70, top + 220 + i * 18, w - 140 - i * 60, 8); setColour(cr, colour("shade")); cairo_fill(cr); }
        keys(cr, x + 20, top + 320, w - 40, 6, colour("white"));
        break;
    }
    case 5:
        keys(cr, x + 20, top + 30, w - 40, 6, colour("white"));
        // Each button takes a third of the row less 12 units, and a radius of 27 on a height of 54
        // makes it a pill.
        for (int i = 0; i < 3; ++i) drawTile(cr, x + 20 + i * (w - 40) / 3 + 6, top + 130, (w - 40) / 3 - 12, 54, 27, colour("purple"), true);
        keys(cr, x + 20, top + 220, w - 40, 6, colour("green"));
        keys(cr, x + 20, top + 290, w - 40, 6, colour("green"));
        hand(cr, x + w * 0.4, top + 230, 70);
        break;
    case 6:
        // Three rows of three, with the middle column raised by 20 so the coins look heaped.
        for (int i = 0; i < 9; ++i) paintCoin(cr, x + w / 2 + (i % 3 - 1) * 70, top + 140 + (i / 3) * 60 - (i % 3 == 1 ? 20 : 0), 34);
        drawPictogram(cr, "unlock", x + w / 2 - 50, top + 300, 100, colour("gold_light"));
        break;
    case 7:
        drawPictogram(cr, "calendar", x + w / 2 - 50, top + 10, 100, colour("sky"));
        calendarGrid(cr, x + 30, top + 130, w - 60, -1);
        break;
    case 8:
        calendarGrid(cr, x + 30, top + 40, w - 60, 11);
        for (int i = 0; i < 2; ++i) paintCoin(cr, x + w / 2 - 20 + i * 40, top + 370, 22);
        // The hand finds day 11 with the grid's own origin and cell size: column 11 % 7 = 4, row
        // 11 / 7 = 1 by integer division. The 11 must match the lockedDay passed above.
        hand(cr, x + 30 + (11 % 7 + 0.3) * (w - 60) / 7, top + 40 + (11 / 7 + 0.5) * (w - 60) / 7, 64);
        break;
    default:
        break;
    }
}

// The picture card sits centred on the page, sized by the width. The red badge comes last so that
// it overlaps the card's lower right corner.
void imgErr(cairo_t* cr, const Job& j) {
    double w = j.w, h = j.h;
    drawTile(cr, 0, 0, w, h, w * 0.08, colour("grey_light"), false);
    double s = w * 0.6, x = (w - s) / 2, y = (h - s) / 2;
    drawTile(cr, x, y, s, s * 0.8, s * 0.08, colour("slate"), false);
    drawCircle(cr, x + s * 0.72, y + s * 0.24, s * 0.09, colour("grey_light"));
    cairo_move_to(cr, x + s * 0.08, y + s * 0.72); cairo_line_to(cr, x + s * 0.38, y + s * 0.36); cairo_line_to(cr, x + s * 0.62, y + s * 0.72);
    setColour(cr, colour("grey_light")); cairo_fill(cr);
    double cx = w * 0.72, cy = h * 0.72;
    drawCircle(cr, cx, cy, w * 0.13, colour("red"));
    drawPictogram(cr, "cross", cx - w * 0.09, cy - w * 0.09, w * 0.18, colour("white"));
}

void dailyDefault(cairo_t* cr, const Job& j) {
    drawCircle(cr, j.w / 2, j.h / 2, j.w * 0.46, colour("blue"));
    // Margins of 0.22 on both sides of a 0.56 wide icon centre it across the disc.
    drawPictogram(cr, "calendar_tick", j.w * 0.22, j.h * 0.2, j.w * 0.56, colour("white"));
}

void confetti(cairo_t* cr, const Job& j) {
    // A white paper slip; the emitter gives it colour and spin.
    drawTile(cr, j.w * 0.12, j.h * 0.3, j.w * 0.76, j.h * 0.4, j.h * 0.06, colour("white"), false);
}

}  // namespace

// Of these painters tutorial alone reads the frame index; the others draw the same picture for any
// frame of a job.
void addPicturePainters(PainterTable& t) {
    t["logo"] = logo;
    t["brain"] = brain;
    t["tutorial"] = tutorial;
    t["img_err"] = imgErr;
    t["daily_default"] = dailyDefault;
    t["confetti"] = confetti;
}

}  // namespace art

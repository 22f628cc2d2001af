// Pictograms.cpp: each pictogram is drawn in a unit square (y down) in one colour, with holes.
#include "tools/art/Pictograms.h"

#include <cmath>
#include <functional>
#include <map>

namespace art {
namespace {

using Fn = std::function<void(cairo_t*)>;

// Inside a pictogram the source is the foreground colour; cut() switches to erasing.
void cut(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR); }
// Must follow a cut() before the next visible shape, because the operator stays in force and later
// fills would go on erasing.
void ink(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_OVER); }
// Adds the outline and paints nothing; the caller fills or strokes it.
void rr(cairo_t* cr, double x, double y, double w, double h, double r) { roundRectPath(cr, x, y, w, h, r); }
// The new sub-path keeps cairo_arc from drawing a line from the current point to the start of the
// circle.
void circle(cairo_t* cr, double x, double y, double r) { cairo_new_sub_path(cr); cairo_arc(cr, x, y, r, 0, 2 * M_PI); }
// Widths are in unit-square terms and grow with the pictogram. Round caps reach half the width
// past the end points, so shapes need that margin to stay inside the square. cairo_stroke also
// clears the path, leaving the next shape a clean start.
void stroke(cairo_t* cr, double w) {
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double w) {
    cairo_move_to(cr, x0, y0); cairo_line_to(cr, x1, y1); stroke(cr, w);
}
// Takes x, y pairs in one flat list and needs at least one pair, since the first is read
// unchecked. The loop condition i + 1 < size ignores an odd value at the end. The path is closed
// but not painted.
void poly(cairo_t* cr, std::initializer_list<double> pts) {
    auto it = pts.begin();
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < pts.size(); i += 2) cairo_line_to(cr, it[i], it[i + 1]);
    cairo_close_path(cr);
}

void lockBody(cairo_t* cr, bool open) {
    rr(cr, 0.2, 0.45, 0.6, 0.45, 0.08); cairo_fill(cr);
    cairo_new_path(cr);
    if (open) cairo_arc(cr, 0.62, 0.4, 0.2, M_PI, 2 * M_PI);
    else cairo_arc(cr, 0.5, 0.45, 0.2, M_PI, 2 * M_PI);
    cairo_rel_line_to(cr, 0, open ? 0.02 : 0.02);
    stroke(cr, 0.09);
    // The keyhole, a disc with a slot under it, is erased after the body and shackle are painted.
    // The closing ink() leaves the operator ready for further shapes.
    cut(cr); circle(cr, 0.5, 0.63, 0.07); cairo_fill(cr); rr(cr, 0.475, 0.63, 0.05, 0.15, 0.02); cairo_fill(cr); ink(cr);
}

// A solid page with a window cut from it leaves the header band and a thin rim. The tabs and the
// contents are painted after ink(), so they show against the hole.
void calendar(cairo_t* cr, bool tick) {
    rr(cr, 0.12, 0.18, 0.76, 0.7, 0.1); cairo_fill(cr);
    cut(cr); cairo_rectangle(cr, 0.18, 0.38, 0.64, 0.44); cairo_fill(cr); ink(cr);
    rr(cr, 0.28, 0.1, 0.08, 0.18, 0.04); cairo_fill(cr);
    rr(cr, 0.64, 0.1, 0.08, 0.18, 0.04); cairo_fill(cr);
    if (tick) {
        cairo_move_to(cr, 0.33, 0.6); cairo_line_to(cr, 0.46, 0.72); cairo_line_to(cr, 0.68, 0.48); stroke(cr, 0.08);
    } else {
        // The 3 by 4 day cells span 0.24 to 0.75 across and 0.43 to 0.77 down, inside the window
        // of 0.18 to 0.82 and 0.38 to 0.82.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) { cairo_rectangle(cr, 0.24 + c * 0.14, 0.43 + r * 0.13, 0.09, 0.08); cairo_fill(cr); }
    }
}

// The groove at 0.7 of the radius is erased, so a coin shows its rim in a single colour. Where two
// coins overlap, the later one fills in the earlier one's groove and thus appears in front.
void coinShape(cairo_t* cr, double cx, double cy, double r) {
    circle(cr, cx, cy, r); cairo_fill(cr);
    cut(cr); cairo_new_path(cr); cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * M_PI); cairo_set_line_width(cr, r * 0.14); cairo_stroke(cr); ink(cr);
}

// The neck overlaps the glass to form one silhouette, while the two base bars stand clear of it
// with small gaps. The erased arc runs from 1.1 to 1.5 pi, the upper left of the glass, and reads
// as a glint.
void bulb(cairo_t* cr) {
    circle(cr, 0.5, 0.4, 0.26); cairo_fill(cr);
    poly(cr, {0.34, 0.55, 0.66, 0.55, 0.62, 0.72, 0.38, 0.72}); cairo_fill(cr);
    rr(cr, 0.38, 0.75, 0.24, 0.06, 0.03); cairo_fill(cr);
    rr(cr, 0.41, 0.84, 0.18, 0.06, 0.03); cairo_fill(cr);
    cut(cr); cairo_new_path(cr); cairo_arc(cr, 0.5, 0.4, 0.15, M_PI * 1.1, M_PI * 1.5); stroke(cr, 0.05); ink(cr);
}

// One closed outline that ends where it began, at (0.12, 0.62), so a single fill covers it without
// seams. The curves share end points; moving one means moving the start of the next segment too.
void bird(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0.12, 0.62);
    cairo_curve_to(cr, 0.2, 0.85, 0.65, 0.9, 0.82, 0.45);
    cairo_line_to(cr, 0.92, 0.32); cairo_line_to(cr, 0.8, 0.34);
    cairo_curve_to(cr, 0.72, 0.18, 0.52, 0.2, 0.5, 0.4);
    cairo_curve_to(cr, 0.38, 0.4, 0.24, 0.32, 0.16, 0.2);
    cairo_curve_to(cr, 0.12, 0.34, 0.18, 0.44, 0.24, 0.48);
    cairo_curve_to(cr, 0.18, 0.5, 0.14, 0.5, 0.12, 0.62);
    cairo_close_path(cr); cairo_fill(cr);
}

// Built once, on the first call, and shared afterwards. An entry expects a context already scaled
// to the unit square with the foreground set as source, which drawPictogram arranges. Entries that
// cut should end with ink() if more is to be painted.
const std::map<std::string, Fn>& table() {
    static const std::map<std::string, Fn> t = {
        {"dot", [](cairo_t* cr) { circle(cr, 0.5, 0.5, 0.48); cairo_fill(cr); }},
        {"tick", [](cairo_t* cr) { cairo_move_to(cr, 0.18, 0.52); cairo_line_to(cr, 0.42, 0.74); cairo_line_to(cr, 0.82, 0.28); stroke(cr, 0.16); }},
        {"cross", [](cairo_t* cr) { line(cr, 0.26, 0.26, 0.74, 0.74, 0.14); line(cr, 0.74, 0.26, 0.26, 0.74, 0.14); }},
        {"star", [](cairo_t* cr) { starPath(cr, 0.5, 0.54, 0.48, 0.21, 5, 0); cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); cairo_set_line_width(cr, 0.05); cairo_fill_preserve(cr); cairo_stroke(cr); }},
        {"lock", [](cairo_t* cr) { lockBody(cr, false); }},
        {"unlock", [](cairo_t* cr) { lockBody(cr, true); }},
        {"question", [](cairo_t* cr) {
            // The arc runs clockwise from the left, over the top and round to the lower right, and
            // the line then leads to the stem's foot at 0.62. Both are one path, so the bend is
            // joined smoothly; the dot is separate.
            cairo_new_path(cr); cairo_arc(cr, 0.5, 0.36, 0.18, M_PI * 1.05, M_PI * 2.3);
            cairo_line_to(cr, 0.5, 0.62); stroke(cr, 0.12); circle(cr, 0.5, 0.82, 0.075); cairo_fill(cr); }},
        {"chevron", [](cairo_t* cr) { cairo_move_to(cr, 0.32, 0.14); cairo_line_to(cr, 0.7, 0.5); cairo_line_to(cr, 0.32, 0.86); stroke(cr, 0.16); }},
        {"triangle", [](cairo_t* cr) { poly(cr, {0.25, 0.12, 0.85, 0.5, 0.25, 0.88}); cairo_fill(cr); }},
        {"arrow_down", [](cairo_t* cr) { rr(cr, 0.38, 0.06, 0.24, 0.5, 0.06); cairo_fill(cr); poly(cr, {0.12, 0.5, 0.88, 0.5, 0.5, 0.94}); cairo_fill(cr); }},
        {"double_arrow", [](cairo_t* cr) { line(cr, 0.2, 0.5, 0.8, 0.5, 0.1); poly(cr, {0.02, 0.5, 0.24, 0.22, 0.24, 0.78}); cairo_fill(cr); poly(cr, {0.98, 0.5, 0.76, 0.22, 0.76, 0.78}); cairo_fill(cr); }},
        {"home", [](cairo_t* cr) { poly(cr, {0.5, 0.1, 0.92, 0.48, 0.8, 0.48, 0.8, 0.88, 0.2, 0.88, 0.2, 0.48, 0.08, 0.48}); cairo_fill(cr); cut(cr); rr(cr, 0.42, 0.6, 0.16, 0.28, 0.03); cairo_fill(cr); ink(cr); }},
        {"trophy", [](cairo_t* cr) {
            cairo_new_path(cr); cairo_move_to(cr, 0.26, 0.12); cairo_line_to(cr, 0.74, 0.12); cairo_curve_to(cr, 0.74, 0.5, 0.62, 0.6, 0.5, 0.6); cairo_curve_to(cr, 0.38, 0.6, 0.26, 0.5, 0.26, 0.12); cairo_fill(cr);
            // From half pi to one and a half pi the arc bulges left. The right handle mirrors it
            // by going backwards through angle 0, which is why it uses cairo_arc_negative.
            cairo_new_path(cr); cairo_arc(cr, 0.26, 0.3, 0.13, M_PI * 0.5, M_PI * 1.5); stroke(cr, 0.06);
            cairo_new_path(cr); cairo_arc_negative(cr, 0.74, 0.3, 0.13, M_PI * 0.5, -M_PI * 0.5); stroke(cr, 0.06);
            cairo_rectangle(cr, 0.45, 0.58, 0.1, 0.18); cairo_fill(cr); rr(cr, 0.3, 0.76, 0.4, 0.12, 0.03); cairo_fill(cr); }},
        {"fb", [](cairo_t* cr) {
            // The hook and stem form one path, so the bend has no seam; the crossbar is a stroke
            // of its own.
            cairo_new_path(cr); cairo_move_to(cr, 0.62, 0.14); cairo_curve_to(cr, 0.46, 0.14, 0.44, 0.24, 0.44, 0.34); cairo_line_to(cr, 0.44, 0.92); stroke(cr, 0.15);
            line(cr, 0.3, 0.48, 0.64, 0.48, 0.12); }},
        {"envelope", [](cairo_t* cr) { rr(cr, 0.08, 0.22, 0.84, 0.56, 0.06); cairo_fill(cr); cut(cr); cairo_move_to(cr, 0.12, 0.27); cairo_line_to(cr, 0.5, 0.56); cairo_line_to(cr, 0.88, 0.27); stroke(cr, 0.06); ink(cr); }},
        {"apps", [](cairo_t* cr) { for (int i = 0; i < 4; ++i) { rr(cr, 0.12 + (i % 2) * 0.42, 0.12 + (i / 2) * 0.42, 0.34, 0.34, 0.08); cairo_fill(cr); } }},
        {"speaker_on", [](cairo_t* cr) { poly(cr, {0.1, 0.38, 0.26, 0.38, 0.48, 0.18, 0.48, 0.82, 0.26, 0.62, 0.1, 0.62}); cairo_fill(cr);
            // Two waves share one centre at radii 0.18 and 0.34. Angles of -0.8 to 0.8 lie around
            // the positive x axis, so they open to the right, away from the cone.
            cairo_new_path(cr); cairo_arc(cr, 0.5, 0.5, 0.18, -0.8, 0.8); stroke(cr, 0.07); cairo_new_path(cr); cairo_arc(cr, 0.5, 0.5, 0.34, -0.8, 0.8); stroke(cr, 0.07); }},
        {"speaker_off", [](cairo_t* cr) { poly(cr, {0.1, 0.38, 0.26, 0.38, 0.48, 0.18, 0.48, 0.82, 0.26, 0.62, 0.1, 0.62}); cairo_fill(cr);
            // The same cone as speaker_on, with a small cross in place of the waves. A change to
            // the cone belongs in both entries, or the icon shifts when the two are swapped.
            line(cr, 0.6, 0.36, 0.88, 0.64, 0.08); line(cr, 0.88, 0.36, 0.6, 0.64, 0.08); }},
        {"shield", [](cairo_t* cr) { cairo_new_path(cr); cairo_move_to(cr, 0.5, 0.08); cairo_line_to(cr, 0.86, 0.2); cairo_curve_to(cr, 0.86, 0.6, 0.7, 0.8, 0.5, 0.92); cairo_curve_to(cr, 0.3, 0.8, 0.14, 0.6, 0.14, 0.2); cairo_close_path(cr); cairo_fill(cr);
            // The tick is a hole in the shield, so it takes the colour of whatever lies behind the
            // pictogram.
            cut(cr); cairo_move_to(cr, 0.33, 0.5); cairo_line_to(cr, 0.46, 0.62); cairo_line_to(cr, 0.68, 0.38); stroke(cr, 0.08); ink(cr); }},
        {"share", [](cairo_t* cr) { circle(cr, 0.74, 0.22, 0.13); cairo_fill(cr); circle(cr, 0.26, 0.5, 0.13); cairo_fill(cr); circle(cr, 0.74, 0.78, 0.13); cairo_fill(cr);
            // The links run from centre to centre. Their ends vanish inside the discs, which are
            // wider and in the same colour, so no exact edge points are needed.
            line(cr, 0.26, 0.5, 0.74, 0.22, 0.07); line(cr, 0.26, 0.5, 0.74, 0.78, 0.07); }},
        {"calendar", [](cairo_t* cr) { calendar(cr, false); }},
        {"calendar_tick", [](cairo_t* cr) { calendar(cr, true); }},
        {"gift", [](cairo_t* cr) { rr(cr, 0.16, 0.42, 0.68, 0.46, 0.05); cairo_fill(cr); rr(cr, 0.1, 0.3, 0.8, 0.14, 0.04); cairo_fill(cr);
            // One slit from 0.3 to 0.88 crosses lid and box together, so it has to come after both
            // are filled. The bow's loops follow ink() and are visible.
            cut(cr); cairo_rectangle(cr, 0.46, 0.3, 0.08, 0.58); cairo_fill(cr); ink(cr);
            cairo_new_path(cr); cairo_arc(cr, 0.38, 0.22, 0.09, 0, 2 * M_PI); stroke(cr, 0.05); cairo_new_path(cr); cairo_arc(cr, 0.62, 0.22, 0.09, 0, 2 * M_PI); stroke(cr, 0.05); }},
        {"quote", [](cairo_t* cr) { for (int i = 0; i < 2; ++i) { double x = 0.32 + i * 0.3; circle(cr, x, 0.42, 0.11); cairo_fill(cr); poly(cr, {x + 0.02, 0.44, x + 0.11, 0.42, x - 0.06, 0.76}); cairo_fill(cr); } }},
        {"hand", [](cairo_t* cr) {
            // Finger, palm, knuckles and thumb overlap and merge into one shape because they share
            // a colour.
            rr(cr, 0.36, 0.06, 0.16, 0.5, 0.08); cairo_fill(cr);
            rr(cr, 0.28, 0.4, 0.56, 0.44, 0.16); cairo_fill(cr);
            rr(cr, 0.52, 0.34, 0.14, 0.2, 0.07); cairo_fill(cr); rr(cr, 0.66, 0.38, 0.14, 0.2, 0.07); cairo_fill(cr);
            poly(cr, {0.3, 0.56, 0.16, 0.42, 0.1, 0.48, 0.3, 0.76}); cairo_fill(cr);
            // The one entry that replaces the source: the outline of palm and finger is a
            // translucent dark tone whatever fg is. The foreground is not set back here, so a
            // solid part added later must go before this line. drawPictogram's restore undoes the
            // change for the caller.
            cairo_set_source_rgba(cr, 0.2, 0.2, 0.25, 0.7); rr(cr, 0.28, 0.4, 0.56, 0.44, 0.16); cairo_set_line_width(cr, 0.025); cairo_stroke(cr);
            rr(cr, 0.36, 0.06, 0.16, 0.5, 0.08); cairo_stroke(cr); }},
        {"video", [](cairo_t* cr) { rr(cr, 0.06, 0.24, 0.62, 0.52, 0.08); cairo_fill(cr); poly(cr, {0.7, 0.42, 0.94, 0.26, 0.94, 0.74, 0.7, 0.58}); cairo_fill(cr);
            // The play sign is a triangular hole in the camera body.
            cut(cr); poly(cr, {0.3, 0.36, 0.5, 0.5, 0.3, 0.64}); cairo_fill(cr); ink(cr); }},
        {"download", [](cairo_t* cr) { rr(cr, 0.42, 0.12, 0.16, 0.4, 0.04); cairo_fill(cr); poly(cr, {0.24, 0.46, 0.76, 0.46, 0.5, 0.72}); cairo_fill(cr); rr(cr, 0.16, 0.78, 0.68, 0.1, 0.04); cairo_fill(cr); }},
        {"coins", [](cairo_t* cr) { coinShape(cr, 0.36, 0.6, 0.26); coinShape(cr, 0.64, 0.42, 0.26); }},
        {"stopwatch", [](cairo_t* cr) { circle(cr, 0.5, 0.56, 0.36); cairo_fill(cr); rr(cr, 0.42, 0.06, 0.16, 0.12, 0.03); cairo_fill(cr);
            // Erasing a disc of 0.27 from one of 0.36 leaves a ring 0.09 thick. The hands come
            // after ink() because they lie inside that hole.
            cut(cr); circle(cr, 0.5, 0.56, 0.27); cairo_fill(cr); ink(cr); line(cr, 0.5, 0.56, 0.5, 0.36, 0.07); line(cr, 0.5, 0.56, 0.64, 0.64, 0.07); }},
        {"bulb", [](cairo_t* cr) { bulb(cr); }},
        {"no_bulb", [](cairo_t* cr) { bulb(cr); cut(cr); line(cr, 0.14, 0.14, 0.86, 0.86, 0.16); ink(cr); line(cr, 0.16, 0.16, 0.84, 0.84, 0.07); }},
        {"bird", [](cairo_t* cr) { bird(cr); }},
        {"bird_plus", [](cairo_t* cr) { cairo_save(cr); cairo_translate(cr, -0.06, 0.06); cairo_scale(cr, 0.85, 0.85); bird(cr); cairo_restore(cr); line(cr, 0.82, 0.1, 0.82, 0.34, 0.07); line(cr, 0.7, 0.22, 0.94, 0.22, 0.07); }},
        {"thumb", [](cairo_t* cr) { rr(cr, 0.1, 0.44, 0.16, 0.44, 0.04); cairo_fill(cr);
            // The hand starts at 0.32 while the cuff ends at 0.26; the gap of 0.06 keeps the two
            // apart in a single colour.
            cairo_new_path(cr); cairo_move_to(cr, 0.32, 0.46); cairo_line_to(cr, 0.5, 0.12); cairo_curve_to(cr, 0.6, 0.12, 0.62, 0.2, 0.6, 0.38); cairo_line_to(cr, 0.84, 0.38);
            cairo_curve_to(cr, 0.92, 0.4, 0.92, 0.5, 0.86, 0.54); cairo_line_to(cr, 0.78, 0.86); cairo_line_to(cr, 0.32, 0.86); cairo_close_path(cr); cairo_fill(cr); }},
        {"grid", [](cairo_t* cr) { for (int i = 0; i < 9; ++i) { if (i == 2 || i == 6) continue; rr(cr, 0.1 + (i % 3) * 0.28, 0.1 + (i / 3) * 0.28, 0.24, 0.24, 0.05); cairo_fill(cr); } }},
        {"puzzle", [](cairo_t* cr) { rr(cr, 0.16, 0.3, 0.54, 0.54, 0.06); cairo_fill(cr); circle(cr, 0.43, 0.24, 0.1); cairo_fill(cr); circle(cr, 0.76, 0.57, 0.1); cairo_fill(cr);
            // The notch has the same radius and height as the knob on the right, so the piece
            // looks as though it would lock into a copy of itself.
            cut(cr); circle(cr, 0.16, 0.57, 0.1); cairo_fill(cr); ink(cr); }},
        {"popcorn", [](cairo_t* cr) {
            // The first entry names std::tuple so that the element type can be deduced; the rest
            // are converted to it. The puffs overlap each other and the top of the bucket, so no
            // gaps show.
            for (auto [x, y, r] : {std::tuple{0.32, 0.3, 0.13}, {0.5, 0.22, 0.14}, {0.68, 0.3, 0.13}, {0.4, 0.38, 0.12}, {0.6, 0.38, 0.12}}) { circle(cr, x, y, r); cairo_fill(cr); }
            poly(cr, {0.2, 0.42, 0.8, 0.42, 0.7, 0.92, 0.3, 0.92}); cairo_fill(cr);
            cut(cr); for (double x : {0.4, 0.6}) { cairo_move_to(cr, x - 0.02, 0.48); cairo_line_to(cr, x - 0.01 + (x - 0.5) * 0.3, 0.9); stroke(cr, 0.05); } ink(cr); }},
        {"clapper", [](cairo_t* cr) { rr(cr, 0.1, 0.42, 0.8, 0.46, 0.05); cairo_fill(cr);
            // The arm is drawn with its hinge at the origin. With y down, a turn of -0.3 radians
            // lifts its right end. Its stripes are cut before the restore, in the same turned
            // coordinates, and so follow the arm.
            cairo_save(cr); cairo_translate(cr, 0.1, 0.36); cairo_rotate(cr, -0.3); rr(cr, 0, -0.12, 0.82, 0.14, 0.03); cairo_fill(cr);
            cut(cr); for (int i = 0; i < 4; ++i) { poly(cr, {0.1 + i * 0.2, -0.12, 0.2 + i * 0.2, -0.12, 0.14 + i * 0.2, 0.02, 0.04 + i * 0.2, 0.02}); cairo_fill(cr); } ink(cr); cairo_restore(cr);
            // These stripes belong to the board itself and use the untilted unit square, from its
            // upper edge at 0.42 down to 0.52.
            cut(cr); for (int i = 0; i < 4; ++i) { poly(cr, {0.16 + i * 0.2, 0.42, 0.26 + i * 0.2, 0.42, 0.2 + i * 0.2, 0.52, 0.1 + i * 0.2, 0.52}); cairo_fill(cr); } ink(cr); }},
        {"note", [](cairo_t* cr) { cairo_save(cr); cairo_translate(cr, 0.34, 0.76); cairo_scale(cr, 1.3, 1); circle(cr, 0, 0, 0.12); cairo_fill(cr); cairo_restore(cr);
            cairo_save(cr); cairo_translate(cr, 0.74, 0.66); cairo_scale(cr, 1.3, 1); circle(cr, 0, 0, 0.12); cairo_fill(cr); cairo_restore(cr);
            cairo_rectangle(cr, 0.44, 0.2, 0.07, 0.56); cairo_fill(cr); cairo_rectangle(cr, 0.84, 0.1, 0.07, 0.56); cairo_fill(cr);
            // The slanted beam starts at the tops of the two stems, 0.2 on the left and 0.1 on the
            // right, so it hides where they end.
            poly(cr, {0.44, 0.2, 0.91, 0.1, 0.91, 0.24, 0.44, 0.34}); cairo_fill(cr); }},
        {"paw", [](cairo_t* cr) { cairo_save(cr); cairo_translate(cr, 0.5, 0.66); cairo_scale(cr, 1.25, 1); circle(cr, 0, 0, 0.2); cairo_fill(cr); cairo_restore(cr);
            for (auto [x, y] : {std::pair{0.2, 0.42}, {0.38, 0.24}, {0.62, 0.24}, {0.8, 0.42}}) { cairo_save(cr); cairo_translate(cr, x, y); cairo_scale(cr, 0.85, 1.1); circle(cr, 0, 0, 0.11); cairo_fill(cr); cairo_restore(cr); } }},
        {"crown", [](cairo_t* cr) { poly(cr, {0.1, 0.3, 0.3, 0.52, 0.5, 0.2, 0.7, 0.52, 0.9, 0.3, 0.82, 0.76, 0.18, 0.76}); cairo_fill(cr);
            // Each ball sits 0.03 above its point: the middle point is at 0.2 and the outer ones
            // at 0.3, hence 0.17 and 0.27. The comparison with 0.5 is exact because both sides are
            // the same literal.
            rr(cr, 0.18, 0.8, 0.64, 0.1, 0.03); cairo_fill(cr); for (double x : {0.1, 0.5, 0.9}) { circle(cr, x, x == 0.5 ? 0.17 : 0.27, 0.06); cairo_fill(cr); } }},
        {"cassette", [](cairo_t* cr) { rr(cr, 0.06, 0.2, 0.88, 0.6, 0.08); cairo_fill(cr);
            cut(cr); rr(cr, 0.18, 0.3, 0.64, 0.24, 0.06); cairo_fill(cr); ink(cr);
            // The reels are painted back into the window just erased, so this has to come after
            // ink().
            circle(cr, 0.33, 0.42, 0.07); cairo_fill(cr); circle(cr, 0.67, 0.42, 0.07); cairo_fill(cr);
            cut(cr); poly(cr, {0.28, 0.8, 0.34, 0.64, 0.66, 0.64, 0.72, 0.8}); cairo_fill(cr); ink(cr); }},
        {"burger", [](cairo_t* cr) { cairo_new_path(cr); cairo_arc(cr, 0.5, 0.44, 0.38, M_PI, 2 * M_PI); cairo_close_path(cr); cairo_fill(cr);
            rr(cr, 0.08, 0.5, 0.84, 0.08, 0.04); cairo_fill(cr);
            // Even steps dip to 0.7 and odd ones rise to 0.64, starting at x = 0.15, which makes
            // the wavy filling; the last line_to brings it level at 0.9.
            cairo_new_path(cr); cairo_move_to(cr, 0.1, 0.64); for (int i = 0; i < 8; ++i) cairo_line_to(cr, 0.15 + i * 0.1, i % 2 ? 0.64 : 0.7); cairo_line_to(cr, 0.9, 0.64); stroke(cr, 0.05);
            rr(cr, 0.12, 0.74, 0.76, 0.14, 0.07); cairo_fill(cr);
            cut(cr); for (auto [x, y] : {std::pair{0.36, 0.26}, {0.5, 0.2}, {0.64, 0.28}}) { circle(cr, x, y, 0.025); cairo_fill(cr); } ink(cr); }},
        {"people", [](cairo_t* cr) { circle(cr, 0.34, 0.3, 0.13); cairo_fill(cr); circle(cr, 0.68, 0.34, 0.11); cairo_fill(cr);
            // Closing the half circle draws its flat base, so the shoulders of both figures stand
            // on the same line at 0.82.
            cairo_new_path(cr); cairo_arc(cr, 0.34, 0.82, 0.26, M_PI, 2 * M_PI); cairo_close_path(cr); cairo_fill(cr);
            cairo_new_path(cr); cairo_arc(cr, 0.7, 0.82, 0.21, M_PI, 2 * M_PI); cairo_close_path(cr); cairo_fill(cr); }},
        {"globe", [](cairo_t* cr) { circle(cr, 0.5, 0.5, 0.4); cairo_fill(cr); cut(cr);
            // The ellipse is built under a squashed scale but stroked after the restore. The path
            // survives the restore, while the pen returns to an even 0.05; stroked earlier, the
            // line would be thinner at the sides than at the top.
            cairo_new_path(cr); cairo_save(cr); cairo_translate(cr, 0.5, 0.5); cairo_scale(cr, 0.18, 0.4); cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI); cairo_restore(cr); cairo_set_line_width(cr, 0.05); cairo_stroke(cr);
            line(cr, 0.1, 0.5, 0.9, 0.5, 0.05); line(cr, 0.5, 0.1, 0.5, 0.9, 0.05);
            // The circle's centre lies above the globe, so just its lowest part shows, sagging to
            // y = 0.4. The next line mirrors it from below, with its highest point at 0.6.
            cairo_new_path(cr); cairo_arc(cr, 0.5, -0.1, 0.5, M_PI * 0.3, M_PI * 0.7); cairo_set_line_width(cr, 0.05); cairo_stroke(cr);
            cairo_new_path(cr); cairo_arc(cr, 0.5, 1.1, 0.5, M_PI * 1.3, M_PI * 1.7); cairo_set_line_width(cr, 0.05); cairo_stroke(cr); ink(cr); }},
        {"ball", [](cairo_t* cr) { circle(cr, 0.5, 0.5, 0.4); cairo_fill(cr); cut(cr);
            // Seams of a basketball: one across, one down and two side curves.
            line(cr, 0.1, 0.5, 0.9, 0.5, 0.05); line(cr, 0.5, 0.1, 0.5, 0.9, 0.05);
            // The centres lie just outside the square, so the seams bend inwards, crossing the
            // middle line at x = 0.37 and 0.63.
            cairo_new_path(cr); cairo_arc(cr, -0.05, 0.5, 0.42, -0.75, 0.75); stroke(cr, 0.05);
            cairo_new_path(cr); cairo_arc(cr, 1.05, 0.5, 0.42, M_PI - 0.75, M_PI + 0.75); stroke(cr, 0.05);
            ink(cr); }},
        {"flask", [](cairo_t* cr) { poly(cr, {0.4, 0.1, 0.6, 0.1, 0.6, 0.4, 0.86, 0.84, 0.8, 0.9, 0.2, 0.9, 0.14, 0.84, 0.4, 0.4}); cairo_fill(cr);
            // The inner hole stops at y = 0.62, so the lower part stays solid and looks like
            // liquid. The lip is added after ink() and covers the open top of the neck.
            cut(cr); poly(cr, {0.44, 0.16, 0.56, 0.16, 0.56, 0.42, 0.68, 0.62, 0.32, 0.62, 0.44, 0.42}); cairo_fill(cr); ink(cr);
            rr(cr, 0.34, 0.06, 0.32, 0.07, 0.03); cairo_fill(cr); }},
        {"column", [](cairo_t* cr) { poly(cr, {0.5, 0.06, 0.92, 0.26, 0.08, 0.26}); cairo_fill(cr); cairo_rectangle(cr, 0.1, 0.28, 0.8, 0.06); cairo_fill(cr);
            // Four shafts at steps of 0.19 span 0.16 to 0.83. Gaps of 0.04 above and 0.02 below
            // keep them apart from the beam and the base.
            for (int i = 0; i < 4; ++i) { cairo_rectangle(cr, 0.16 + i * 0.19, 0.38, 0.1, 0.4); cairo_fill(cr); }
            cairo_rectangle(cr, 0.1, 0.8, 0.8, 0.1); cairo_fill(cr); }},
        {"tv", [](cairo_t* cr) { rr(cr, 0.08, 0.26, 0.84, 0.58, 0.1); cairo_fill(cr); cut(cr); rr(cr, 0.16, 0.34, 0.56, 0.42, 0.06); cairo_fill(cr); ink(cr);
            // The knobs sit in the strip of case between the screen's edge at 0.72 and the case's
            // edge at 0.92.
            circle(cr, 0.82, 0.44, 0.04); cairo_fill(cr); circle(cr, 0.82, 0.6, 0.04); cairo_fill(cr);
            line(cr, 0.5, 0.24, 0.34, 0.08, 0.05); line(cr, 0.5, 0.24, 0.66, 0.08, 0.05); rr(cr, 0.24, 0.86, 0.1, 0.06, 0.02); cairo_fill(cr); rr(cr, 0.66, 0.86, 0.1, 0.06, 0.02); cairo_fill(cr); }},
        {"leaf", [](cairo_t* cr) { cairo_new_path(cr); cairo_move_to(cr, 0.18, 0.82); cairo_curve_to(cr, 0.1, 0.4, 0.4, 0.12, 0.88, 0.12); cairo_curve_to(cr, 0.88, 0.6, 0.6, 0.9, 0.18, 0.82); cairo_close_path(cr); cairo_fill(cr);
            // The vein is erased from the leaf, but the stem reaches outside it and so must be
            // painted, after ink().
            cut(cr); cairo_move_to(cr, 0.22, 0.78); cairo_curve_to(cr, 0.4, 0.56, 0.56, 0.4, 0.78, 0.22); stroke(cr, 0.05); ink(cr); line(cr, 0.2, 0.8, 0.08, 0.92, 0.06); }},
    };
    return t;
}

}  // namespace

// Places the pictogram's unit square with its top left corner at x, y and a side of size. An
// unknown name returns false before the context is touched, so a caller that needs to notice a
// misspelt name must check the result.
bool drawPictogram(cairo_t* cr, const std::string& name, double x, double y, double size,
                   const Rgba& fg) {
    const auto& t = table();
    auto it = t.find(name);
    if (it == t.end()) return false;
    cairo_save(cr);
    // Entries erase with CLEAR, so they are drawn on a separate layer. The layer is then painted
    // over the canvas and its holes show what was there before, instead of wiping it.
    cairo_push_group(cr);
    cairo_translate(cr, x, y);
    // The scale covers line widths as well as positions, so an icon keeps its proportions at any
    // size. The size must not be zero, as cairo rejects such a scale and the context stays in
    // error.
    cairo_scale(cr, size, size);
    setColour(cr, fg);
    it->second(cr);
    // Popping the group also brings back the state from before the push, which drops the shift and
    // scale. The layer is thus painted in the caller's coordinates.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

// The names come out in the map's sorted order, and each can be passed to drawPictogram.
std::vector<std::string> pictogramNames() {
    std::vector<std::string> names;
    for (const auto& [k, v] : table()) names.push_back(k);
    return names;
}

}  // namespace art

// Canvas.h: colours and the drawing primitives every art painter shares (cairo, design units).
#pragma once

#include <cairo.h>

#include <string>

namespace art {

struct Rgba {
    double r = 1, g = 1, b = 1, a = 1;
    Rgba scaled(double k) const { return {r * k, g * k, b * k, a}; }
    Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
    Rgba mix(const Rgba& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
};

Rgba rgb(int r, int g, int b, double a = 1.0);

// Named colours come from the palette file; unknown names resolve to white and are reported.
bool loadPalette(const std::string& path);
Rgba colour(const std::string& name);
bool hasColour(const std::string& name);

void setColour(cairo_t* cr, const Rgba& c);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

// A flat rounded tile: face colour, and when shade is set a darker band along its bottom edge
// and a faint highlight at the top, so tiles read as soft, slightly raised shapes.
void drawTile(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& face,
              bool shade, double alpha = 1.0);
// A rounded key or button face centred at (cx, cy) with size (w, h), scaled by s.
void drawKey(cairo_t* cr, double cx, double cy, double w, double h, double s, const Rgba& face,
             double alpha = 1.0);
void drawCircle(cairo_t* cr, double cx, double cy, double r, const Rgba& c);
void drawRing(cairo_t* cr, double cx, double cy, double r, double width, const Rgba& c);
void drawSoftGlow(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double inner = 0.0);
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points,
              double rotation);
void drawSparkle(cairo_t* cr, double cx, double cy, double r, const Rgba& c);

// Text that is itself the picture (titles, worded buttons): bold rounded face, centred.
bool loadArtFont(const std::string& ttfPath);
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size,
              const Rgba& fill, const Rgba* outline = nullptr, double outlineWidth = 0.0,
              double maxWidth = 0.0);

double easeOutBack(double t, double overshoot = 1.70158);
double easeInOut(double t);
double clamp01(double t);

}  // namespace art

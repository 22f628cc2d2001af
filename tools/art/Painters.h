// Painters.h: draws one manifest job onto a cairo context measured in the job's units.
#pragma once

#include "tools/art/Manifest.h"

#include <cairo.h>

#include <functional>
#include <map>
#include <string>

namespace art {

using Painter = std::function<void(cairo_t*, const Job&)>;
using PainterTable = std::map<std::string, Painter>;

// Paints the job; false when its painter kind is unknown.
bool paint(cairo_t* cr, const Job& job);
bool hasPainter(const std::string& kind);

// The painter families, each in its own file.
void addShapePainters(PainterTable& t);
void addAnimationPainters(PainterTable& t);
void addPicturePainters(PainterTable& t);

// Shared by the families.
void paintCoin(cairo_t* cr, double cx, double cy, double r, double squeeze = 1.0);
void paintChest(cairo_t* cr, double x, double y, double w, double h, bool open, bool outline);
void paintIcon(cairo_t* cr, const Job& job, double x, double y, double w, double h);

}  // namespace art

// Pictograms.h: the flat symbols drawn on icons, category tiles and achievement medals.
#pragma once

#include "tools/art/Canvas.h"

#include <string>
#include <vector>

namespace art {

// Draws pictogram `name` into the square (x, y, size) in colour fg; cut-outs are transparent.
// Returns false for an unknown name (nothing is drawn).
bool drawPictogram(cairo_t* cr, const std::string& name, double x, double y, double size,
                   const Rgba& fg);
std::vector<std::string> pictogramNames();

}  // namespace art

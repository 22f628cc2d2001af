// AtlasPacker.h: packs frames into one atlas page and writes it with its plist.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace art {

struct PackItem {
    std::string name;
    cairo_surface_t* image = nullptr;  // not owned
    int x = 0, y = 0;                  // placement of the frame (inside its padding)
};

struct PackResult {
    int width = 0, height = 0;
    bool ok = false;
};

// Shelf packing with `pad` pixels of extruded edge around every frame; tries several page
// widths and keeps the smallest page that fits within maxSide.
PackResult packFrames(std::vector<PackItem>& items, int maxSide, int pad);
// Draws the page (extruding frame edges into their padding).
cairo_surface_t* composePage(const std::vector<PackItem>& items, const PackResult& r, int pad);
std::string atlasPlist(const std::vector<PackItem>& items, const PackResult& r,
                       const std::string& textureName);

}  // namespace art

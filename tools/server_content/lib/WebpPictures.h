// WebpPictures.h: clue artwork rendered to WebP for the day-picture and category-icon packs.
#pragma once
#include <string>

namespace servercontent {

// Renders the SVG into a size x size WebP image (aspect kept, centred). With `silhouette` every
// pixel becomes white with the artwork's opacity: the game tints category icons.
bool renderSvgToWebp(const std::string& svgPath, int size, bool silhouette, std::string& webp,
                     std::string* error = nullptr);

}  // namespace servercontent

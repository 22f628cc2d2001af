// Pictures.h: clue picture references ("emoji:...", "flag:xx") and their rendering to PNG.
#pragma once
#include <string>
#include <string_view>

namespace content {

struct ResolvedPicture {
    bool ok = false;
    std::string error;     // why the reference cannot be used
    std::string name;      // stable file name without ".png": "1f355", "flag_fr"
    std::string svgPath;   // artwork in the installed packages
    int width = 0, height = 0;
};

// Emoji are looked up in the Twemoji artwork by their codepoints (lower-case hex joined by
// '-'), trying again without U+FE0F when that file is absent; flags are the 4:3 artwork.
ResolvedPicture resolvePicture(std::string_view reference, const std::string& packagesDir);

// Renders an SVG file into a transparent PNG of the given size (aspect kept, centred).
bool renderSvgToPng(const std::string& svgPath, const std::string& pngPath, int width, int height,
                    std::string* error = nullptr);

// The credits of the artwork, for the licence file shipped with the resources.
std::string pictureLicences(const std::string& packagesDir);

}  // namespace content

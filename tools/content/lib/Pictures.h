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
// '-'), trying again without U+FE0F when that file is absent; flags are the 4:3 artwork. A flag
// emoji (two regional indicators) is drawn from the same flag artwork, so every flag of the
// game has one style.
ResolvedPicture resolvePicture(std::string_view reference, const std::string& packagesDir);

// A picture's pixel size in an art folder of the given content scale: its design box (the
// longer side of an emoji 195 units, the largest an emoji row shows one; of a picture or an
// animation frame 300 units) times the scale, the artwork's aspect kept.
struct RenderSize {
    int width = 0, height = 0;
};
RenderSize pictureRenderSize(const std::string& outputPath, int aspectWidth, int aspectHeight, float contentScale);
// The content scales of the two art folders.
constexpr float kStandardArtScale = 1.25f, kHdArtScale = 2.5f;

// Renders an SVG file into a transparent PNG of the given size (aspect kept, centred).
bool renderSvgToPng(const std::string& svgPath, const std::string& pngPath, int width, int height,
                    std::string* error = nullptr);

// The credits of the artwork, for the licence file shipped with the resources.
std::string pictureLicences(const std::string& packagesDir);

}  // namespace content

// FontCache.h: TrueType fonts by file, pixel size and style; the font-name map of the resources.
#pragma once
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontCache {
public:
    // The real file of a font name: the resources' fonts/fontmap.json ("fonts": {name: file})
    // first, then FileUtils, then the name as an absolute path. "" when there is none.
    static std::string resolve(const std::string& name);
    // An open font (kept for the program's life); null when the file is not a font.
    static TTF_Font* get(const std::string& path, int pixelSize, bool bold = false, int outline = 0);
    // Forgets the font map (tests change the resources).
    static void reset();
};

}  // namespace eng

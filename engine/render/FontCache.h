// FontCache.h: TrueType fonts by file, pixel size and style; the font-name map of the resources.
#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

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

    // A font at a size, as get() opens it.
    struct Use {
        std::string path;
        int pixelSize = 0;
        bool bold = false;
        int outline = 0;
        bool operator==(const Use& o) const {
            return path == o.path && pixelSize == o.pixelSize && bold == o.bold && outline == o.outline;
        }
    };
    // Every get() from now on is added to `into` (null: no more).
    static void record(std::vector<Use>* into);
    // The fonts a list file names ({"fonts": [{"font", "sizes", "bold", "outline"}]}), resolved;
    // those that do not resolve are left out.
    static std::vector<Use> listed(const std::string& file);
    // Opens the font and measures every printable ASCII character with it, so text measured
    // later finds its glyphs loaded (the first load of a glyph at a size is what costs).
    static void warm(const Use& use);
};

}  // namespace eng

// ContactSheet.cpp: drawing the boards of a category with cairo.
#include "tools/content/lib/ContactSheet.h"

#include <cairo.h>

#include <filesystem>
#include <map>

#include "content/format/CrosswordRules.h"

namespace content {

namespace {

// Draws the boards of a category as a grid of equal panels, five to a row, and writes them to one
// PNG. renderContactSheet sizes the image from the level count and gives each level its panel
// corner; drawLevel then fills that panel from top to bottom with title, board and word list. The
// sizes here fix both the image and the offsets inside a panel, so they must change together with
// the numbers in drawLevel.
constexpr int kCell = 30;
constexpr int kPanelW = kBoardColumns * kCell + 40;
// Room for 15 list lines of 14 pixels, the same step drawLevel uses.
constexpr int kListH = 15 * 14;
constexpr int kPanelH = 30 + kBoardRows * kCell + 10 + kListH;
constexpr int kPerRow = 5;

// y is the baseline, not the top, and the colour is whatever source the caller set last.
void text(cairo_t* cr, double x, double y, double size, const std::string& s, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

void drawLevel(cairo_t* cr, const std::string& id, int index, const Level& level, double ox, double oy) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, ox + 20, oy + 20, 14, id + " level " + std::to_string(index) + " (" + std::to_string(level.size()) + " words)", true);
    const double gx = ox + 20, gy = oy + 30;
    const auto placements = placementsOf(level);
    const auto letters = boardLetters(placements);
    std::map<std::pair<int, int>, int> numbers;
    // Relies on placements being in the same order as the level's words. An across and a down word
    // starting in one cell share the key, which works because they share a crossword number.
    for (size_t i = 0; i < level.size(); ++i) numbers[{placements[i].row, placements[i].column}] = level[i].number;
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardColumns; ++c) {
            const double x = gx + c * kCell, y = gy + r * kCell;
            const char ch = letters[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (ch == '.') cairo_set_source_rgb(cr, 0.82, 0.84, 0.88);
            else cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, x, y, kCell, kCell);
            // Keeps the rectangle as the current path, so the stroke below can outline it; a plain
            // fill would clear it.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.45, 0.45, 0.5);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (ch == '.') continue;
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_text_extents_t ext;
            // The font is set again for every letter because drawing a cell number through text()
            // leaves size 8 behind, and the measurement below depends on the current font.
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 16);
            const std::string s(1, ch);
            cairo_text_extents(cr, s.c_str(), &ext);
            // Subtracting the bearing centres the visible ink rather than the letter's advance
            // box. The baseline is fixed, so letters line up along a row.
            cairo_move_to(cr, x + (kCell - ext.width) / 2 - ext.x_bearing, y + kCell - 7);
            cairo_show_text(cr, s.c_str());
            auto it = numbers.find({r, c});
            if (it != numbers.end()) {
                cairo_set_source_rgb(cr, 0.55, 0.2, 0.85);
                text(cr, x + 2, y + 9, 8, std::to_string(it->second), true);
            }
        }
    double ly = gy + kBoardRows * kCell + 22;
    for (size_t i = 0; i < level.size(); ++i) {
        const LevelWord& w = level[i];
        // The first number is the zero-based word index used in faults and the tutorial table, the
        // second the crossword number: "0. 1A PIZZA  [text]".
        const std::string line = std::to_string(i) + ". " + std::to_string(w.number) + (w.isAcross() ? "A " : "D ") +
                                 w.word + "  [" + w.hintType + (!w.hintText.empty() && w.hintText[0] == '\r' ? "/lyrics" : "") + "]";
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.2);
        text(cr, gx, ly, 10.5, line);
        ly += 14;
    }
}

}  // namespace

bool renderContactSheet(const std::string& id, const LevelFile& file, const std::string& pngPath, std::string* error) {
    const int n = static_cast<int>(file.levels.size());
    // Rounds up, so 7 levels need 2 rows. A category without levels still gets one blank row,
    // which keeps the image height above zero.
    const int rowsOfPanels = std::max(1, (n + kPerRow - 1) / kPerRow);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPanelW * kPerRow, kPanelH * rowsOfPanels);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
    cairo_paint(cr);
    for (int i = 0; i < n; ++i)
        drawLevel(cr, id, i, file.levels[static_cast<size_t>(i)], (i % kPerRow) * kPanelW, (i / kPerRow) * kPanelH);
    cairo_destroy(cr);
    // A folder error is not reported here; it shows up as a failed write below.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(pngPath).parent_path(), ec);
    // Cairo objects carry their errors along, so a surface that could not be created also ends up
    // here as a failed write. The surface must be released only after this call.
    const bool ok = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok && error) *error = "cannot write " + pngPath;
    return ok;
}

}  // namespace content

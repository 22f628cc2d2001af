// ReviewSheet.cpp: cairo drawing of boards, clue lines and picture thumbnails.
#include "tools/server_content/lib/ReviewSheet.h"

#include <cairo.h>

#include <filesystem>
#include <map>

#include "content/format/CrosswordRules.h"

namespace servercontent {

namespace {

// Draws crossword levels onto PNG pages so that they can be checked by eye. renderReviewSheets
// splits the panels into pages, owns each page's surface and hands every panel its top left
// corner; drawPanel then paints the board on the left and the clue list on the right. The small
// helpers share the cairo context, and text takes whatever source colour is current, so a colour
// has to be set before it is called. Sizes are in pixels.
constexpr int kCell = 22;
constexpr int kPanelW = 760;
constexpr int kLine = 19;
// A title band of 36 plus 15 clue lines of 19 gives 321. The 36 and the 15 appear again in
// drawPanel and have to change together with these.
constexpr int kPanelH = 36 + 15 * kLine;
constexpr int kColumns = 2;
// With two columns this makes three rows, so a full page is 1520 by 1007.
constexpr int kPerPage = 6;
constexpr int kHeading = 44;

// y is the baseline of the text, not its top.
void text(cairo_t* cr, double x, double y, double size, const std::string& s, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

// Must choose the same font as text, or the measured positions will not match what is drawn. The
// advance is returned rather than the ink width, so that trailing spaces count, as after the
// caption bracket in drawPanel.
double textWidth(cairo_t* cr, double size, const std::string& s, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

// Cuts a UTF-8 text to fit a width, marking the cut.
std::string fit(cairo_t* cr, double size, std::string s, double width) {
    if (textWidth(cr, size, s) <= width) return s;
    while (!s.empty() && textWidth(cr, size, s + "...") > width) {
        s.pop_back();
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
        // A lead byte must not stay behind without its continuation bytes, since cairo needs valid
        // UTF-8. For E2 82 AC the first pop takes AC, the loop takes 82 and this line takes E2.
        if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
    }
    // If nothing fits, even with a negative width, the result is the dots alone.
    return s + "...";
}

void thumbnail(cairo_t* cr, const std::string& png, double x, double y, double size) {
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    // On failure cairo returns a surface in an error state rather than null, so the status is
    // tested and the surface is destroyed on both paths.
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
        const double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        // The longer side is scaled to the given size and the height is centred: a 32 by 16
        // picture at size 16 gets a scale of 0.5, is drawn 16 by 8 and moves down by 4.
        const double s = size / std::max(w, h);
        cairo_save(cr);
        cairo_translate(cr, x, y + (size - h * s) / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        // A red square makes an unreadable picture stand out on the sheet. This colour stays set
        // afterwards, so the caller picks its own before drawing more text.
        cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
        cairo_rectangle(cr, x, y, size, size);
        cairo_fill(cr);
    }
    cairo_surface_destroy(img);
}

void drawPanel(cairo_t* cr, const SheetPanel& p, const std::string& pics, double ox, double oy) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The margin of 6 on each side leaves a gap of 12 between neighbouring panels.
    cairo_rectangle(cr, ox + 6, oy + 6, kPanelW - 12, kPanelH - 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
    text(cr, ox + 16, oy + 26, 15, p.title, true);
    const double gx = ox + 16, gy = oy + 36;
    const auto placements = content::placementsOf(p.level);
    const auto letters = content::boardLetters(placements);
    std::map<std::pair<int, int>, int> numbers;
    // Placements are matched to level words by index. An across and a down word starting in the
    // same cell share one entry, and the later one's number stays.
    for (size_t i = 0; i < p.level.size(); ++i) numbers[{placements[i].row, placements[i].column}] = p.level[i].number;
    for (int r = 0; r < content::kBoardRows; ++r)
        for (int c = 0; c < content::kBoardColumns; ++c) {
            const double x = gx + c * kCell, y = gy + r * kCell;
            const char ch = letters[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (ch == '.') cairo_set_source_rgb(cr, 0.82, 0.84, 0.88);
            else cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, x, y, kCell, kCell);
            // Preserving the path lets the stroke below outline the same rectangle.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.55);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (ch == '.') continue;
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            const std::string s(1, ch);
            text(cr, x + (kCell - textWidth(cr, 13, s, true)) / 2, y + kCell - 5, 13, s, true);
            auto it = numbers.find({r, c});
            if (it != numbers.end()) {
                cairo_set_source_rgb(cr, 0.55, 0.2, 0.85);
                text(cr, x + 1.5, y + 7.5, 7, std::to_string(it->second), true);
            }
        }
    const double lx = gx + content::kBoardColumns * kCell + 14, right = ox + kPanelW - 14;
    double ly = gy + 14;
    // The cap matches the 15 lines the panel height allows; further words still show on the board.
    for (size_t i = 0; i < p.level.size() && i < 15; ++i) {
        const content::LevelWord& w = p.level[i];
        const std::string head = std::to_string(w.number) + (w.isAcross() ? "A " : "D ") + w.word;
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
        text(cr, lx, ly, 11.5, head, true);
        // The minimum of 96 lines up the clues behind short answers, and a longer answer pushes
        // its own clue to the right.
        double x = lx + std::max(96.0, textWidth(cr, 11.5, head, true) + 8);
        cairo_set_source_rgb(cr, 0.35, 0.3, 0.55);
        const std::string cap = "[" + w.imageCategory + "] ";
        text(cr, x, ly, 10.5, cap);
        x += textWidth(cr, 10.5, cap);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.2);
        if (w.hintType == "text") {
            // A leading carriage return in the hint is replaced by a visible "(lyrics)" tag.
            const std::string body = !w.hintText.empty() && w.hintText[0] == '\r' ? "(lyrics) " + w.hintText.substr(1) : w.hintText;
            text(cr, x, ly, 11, fit(cr, 11, body, right - x));
        } else {
            const std::string folder = w.hintType == "emojis" ? "emojis/" : "images/";
            for (const auto& name : w.images) {
                // Starting 13 above the baseline, the 16 pixel square reaches 3 below it and so
                // sits level with the text.
                thumbnail(cr, pics + "/" + folder + name, x, ly - 13, 16);
                x += 18;
            }
            x += 4;
            std::string d = w.hintType;
            // The descriptions may be fewer than the words; without one, only the hint type is
            // shown.
            if (i < p.descriptions.size() && !p.descriptions[i].empty()) d += ": " + p.descriptions[i];
            cairo_set_source_rgb(cr, 0.3, 0.3, 0.35);
            text(cr, x, ly, 10.5, fit(cr, 10.5, d, right - x));
        }
        ly += kLine;
    }
}

}  // namespace

std::vector<std::string> renderReviewSheets(const std::string& heading, const std::vector<SheetPanel>& panels,
                                            const std::string& pics, const std::string& stem, std::string* error) {
    std::vector<std::string> files;
    // Rounds up: 13 panels give 18 / 6 = 3 pages. No panels give no pages and an empty result with
    // no error set.
    const size_t pages = (panels.size() + kPerPage - 1) / kPerPage;
    std::error_code ec;
    // The error code is not examined here; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(std::filesystem::path(stem).parent_path(), ec);
    for (size_t page = 0; page < pages; ++page) {
        const size_t first = page * kPerPage, count = std::min<size_t>(kPerPage, panels.size() - first);
        // The last page is only as tall as it needs to be: a single panel gives one row and a
        // height of 44 + 321 = 365.
        const int rows = static_cast<int>((count + kColumns - 1) / kColumns);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPanelW * kColumns, kHeading + kPanelH * rows);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.9, 0.91, 0.93);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
        text(cr, 16, 30, 20, heading + "  (page " + std::to_string(page + 1) + " of " + std::to_string(pages) + ")", true);
        for (size_t i = 0; i < count; ++i)
            drawPanel(cr, panels[first + i], pics, static_cast<double>((i % kColumns) * kPanelW),
                      kHeading + static_cast<double>((i / kColumns) * kPanelH));
        cairo_destroy(cr);
        const std::string file = stem + "-" + std::to_string(page + 1) + ".png";
        const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
        // Released before the result is checked, so the early return leaks nothing.
        cairo_surface_destroy(surface);
        if (!ok) {
            if (error) *error = "cannot write " + file;
            // Pages written before the failure stay on disk although the returned list is empty.
            return {};
        }
        files.push_back(file);
    }
    return files;
}

}  // namespace servercontent

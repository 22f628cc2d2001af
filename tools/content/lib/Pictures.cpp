// Pictures.cpp: resolving picture references and rendering them with librsvg and cairo.
#include "tools/content/lib/Pictures.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace content {

namespace fs = std::filesystem;

namespace {

// Decodes UTF-8; false on malformed input.
bool codepoints(std::string_view s, std::vector<unsigned>& out) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte tell how many bytes follow: 0xF0 >> 3 is 30, so three do.
        // A continuation byte in first position matches no case and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The index tested is that of the sequence's last byte, so a sequence cut short by the end
        // of the text is refused before it is read.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
        // Keeps only the payload bits of the first byte; each later byte adds six. The bytes F0 9F
        // 8D 95 build up 0, 0x1F, 0x7CD and finally 0x1F355.
        unsigned cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Code points 0x2764 and 0xFE0F give "2764-fe0f", or "2764" with the dropping on. The dash depends
// on earlier output, so a skipped code point leaves no stray one. The result is empty when nothing
// but 0xFE0F was given and dropped.
std::string joinHex(const std::vector<unsigned>& cps, bool dropFe0f) {
    std::string out;
    char buf[16];
    for (unsigned cp : cps) {
        if (dropFe0f && cp == 0xFE0F) continue;
        std::snprintf(buf, sizeof buf, "%x", cp);
        if (!out.empty()) out += '-';
        out += buf;
    }
    return out;
}

// A file that cannot be opened yields an empty string, with no error.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

RenderSize pictureRenderSize(const std::string& outputPath, int aspectWidth, int aspectHeight, float contentScale) {
    const bool emoji = outputPath.rfind("emojis/", 0) == 0;
    const double box = (emoji ? 195.0 : 300.0) * contentScale;
    // An aspect side of zero or less counts as 1, which avoids a division by zero below.
    const double w = aspectWidth > 0 ? aspectWidth : 1, h = aspectHeight > 0 ? aspectHeight : 1;
    // The longer side fills the box. A 320 x 240 picture outside "emojis/" at scale 1.25 has a box
    // of 375, so it becomes 375 x 281 (281.25 rounded).
    const double k = box / std::max(w, h);
    // A very narrow aspect could round to 0, so each side is kept at 1 pixel or more.
    return {std::max(1, int(std::lround(w * k))), std::max(1, int(std::lround(h * k)))};
}

namespace {

// "xx" of a flag emoji (two regional indicator symbols), empty for any other emoji.
std::string flagCodeOf(const std::vector<unsigned>& cps) {
    if (cps.size() != 2) return "";
    std::string code;
    for (unsigned cp : cps) {
        if (cp < 0x1F1E6 || cp > 0x1F1FF) return "";
        // The indicator symbols run in alphabetical order: 0x1F1EB is 5 past the first and gives
        // 'f', 0x1F1F7 is 17 past it and gives 'r', together "fr".
        code += char('a' + (cp - 0x1F1E6));
    }
    return code;
}

ResolvedPicture resolveFlag(const std::string& code, const fs::path& base, std::string_view reference) {
    ResolvedPicture r;
    bool plain = code.size() == 2;
    // The code becomes part of a path, so it must be two letters a-z. The test below checks this
    // first, and other text does not reach the file lookup.
    for (char c : code) plain = plain && c >= 'a' && c <= 'z';
    const fs::path svg = base / "flag-icons" / "flags" / "4x3" / (code + ".svg");
    if (!plain || !fs::exists(svg)) {
        r.error = "picture '" + std::string(reference) + "' is not a known flag (two lower-case letters)";
        return r;
    }
    r.ok = true;
    r.name = "flag_" + code;
    r.svgPath = svg.string();
    r.width = 320;
    r.height = 240;
    return r;
}

}  // namespace

ResolvedPicture resolvePicture(std::string_view reference, const std::string& packagesDir) {
    ResolvedPicture r;
    const fs::path base(packagesDir);
    // substr() shortens its result at the end of the text, so a reference under six characters
    // simply does not match.
    if (reference.substr(0, 6) == "emoji:") {
        std::vector<unsigned> cps;
        if (!codepoints(reference.substr(6), cps) || cps.empty()) {
            r.error = "picture '" + std::string(reference) + "' is not a valid emoji";
            return r;
        }
        // A flag emoji is settled here even when its artwork is absent; it does not go on to the
        // Twemoji lookup.
        if (const std::string flag = flagCodeOf(cps); !flag.empty()) return resolveFlag(flag, base, reference);
        for (bool drop : {false, true}) {
            const std::string name = joinHex(cps, drop);
            const fs::path svg = base / "@twemoji" / "svg" / (name + ".svg");
            // The name can be empty after dropping, and would then look for a file called just
            // ".svg".
            if (!name.empty() && fs::exists(svg)) {
                r.ok = true;
                r.name = name;
                r.svgPath = svg.string();
                r.width = r.height = 256;
                return r;
            }
        }
        r.error = "picture '" + std::string(reference) + "' (" + joinHex(cps, false) + ") has no Twemoji artwork";
        return r;
    }
    if (reference.substr(0, 5) == "flag:") return resolveFlag(std::string(reference.substr(5)), base, reference);
    r.error = "picture '" + std::string(reference) + "' must start with \"emoji:\" or \"flag:\"";
    return r;
}

// Returns false on failure and fills in error if one was passed. The surface and the handle are
// released at the end whether or not the rendering worked.
bool renderSvgToPng(const std::string& svgPath, const std::string& pngPath, int width, int height, std::string* error) {
    GError* gerr = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svgPath.c_str(), &gerr);
    if (!handle) {
        if (error) *error = "cannot read " + svgPath + (gerr ? std::string(": ") + gerr->message : "");
        if (gerr) g_error_free(gerr);
        return false;
    }
    // A new image surface starts out fully transparent, so whatever the artwork leaves uncovered
    // stays clear.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
    if (!ok && error) *error = "cannot render " + svgPath + (gerr ? std::string(": ") + gerr->message : "");
    if (gerr) g_error_free(gerr);
    cairo_destroy(cr);
    if (ok) {
        std::error_code ec;
        // A folder that could not be made shows up as a failed write just below.
        fs::create_directories(fs::path(pngPath).parent_path(), ec);
        // The picture is written under a temporary name and renamed only when complete, so a
        // failed write does not leave a partial file under the final name.
        const std::string tmp = pngPath + ".tmp";
        ok = cairo_surface_write_to_png(surface, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
        if (ok) fs::rename(tmp, pngPath, ec);
        ok = ok && !ec;
        if (!ok && error) *error = "cannot write " + pngPath;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

std::string pictureLicences(const std::string& packagesDir) {
    const fs::path base(packagesDir);
    std::string out =
        "Clue pictures\n"
        "=============\n\n"
        "Emoji pictures (puzzles/emojis/*.png and the emoji in puzzles/images/*.png) are rendered from\n"
        "Twemoji, copyright Twitter, Inc and other contributors, and the jdecked/twemoji contributors.\n"
        "The graphics are licensed under CC-BY 4.0: https://creativecommons.org/licenses/by/4.0/\n"
        "They come from the npm package @twemoji/svg, whose packaging is under this licence:\n\n";
    out += readText(base / "@twemoji" / "svg" / "license");
    out +=
        "\nFlag pictures (puzzles/images/flag_*.png) are rendered from flag-icons, under this licence:\n\n";
    out += readText(base / "flag-icons" / "LICENSE");
    return out;
}

}  // namespace content

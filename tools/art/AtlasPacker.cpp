// AtlasPacker.cpp: shelf packer, edge extrusion and the plist writer.
#include "tools/art/AtlasPacker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace art {
namespace {

// Sorts frames by height, lays them out in rows at a series of page widths, keeps the smallest
// page, then draws it and describes it as a plist. packFrames() leaves the chosen positions in the
// items themselves, and composePage() and atlasPlist() read them there, so it has to run first and
// succeed. The drawing step must get the same padding, because it writes into the margin that the
// packing reserved. Frame images are only read and stay the caller's.
int imgW(const PackItem& i) { return cairo_image_surface_get_width(i.image); }
int imgH(const PackItem& i) { return cairo_image_surface_get_height(i.image); }

// Places items (already sorted) on shelves of a page `width` wide; returns the height used.
int shelfPack(std::vector<PackItem>& items, int width, int pad) {
    // With width 256 and pad 2, two frames of 130 x 100 take 134 x 104 each. The second would
    // reach 268, so it starts a new shelf at y = 104 and is placed at (2, 106); the result is 208.
    int x = 0, y = 0, shelfH = 0;
    for (auto& it : items) {
        int w = imgW(it) + 2 * pad, h = imgH(it) + 2 * pad;
        // A frame too wide even for an empty shelf rules this width out. Items before it already
        // have new positions, so these mean nothing after -1.
        if (w > width) return -1;
        if (x + w > width) { y += shelfH; x = 0; shelfH = 0; }
        it.x = x + pad;
        it.y = y + pad;
        x += w;
        shelfH = std::max(shelfH, h);
    }
    // The last shelf was never added to y, as that happens only when a new one begins.
    return y + shelfH;
}

// Enough for text between tags, the only place it is used; quotes need escaping only inside
// attributes.
std::string escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;"; else if (c == '<') o += "&lt;"; else if (c == '>') o += "&gt;"; else o += c;
    }
    return o;
}

}  // namespace

// Reorders the caller's vector and overwrites its positions. If no width fits, ok stays false and
// the positions are leftovers from the trials.
PackResult packFrames(std::vector<PackItem>& items, int maxSide, int pad) {
    // Tallest first means that the first frame on a shelf sets its height and later ones waste
    // little. The name breaks ties, so the input order does not affect the page.
    std::stable_sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
        if (imgH(a) != imgH(b)) return imgH(a) > imgH(b);
        return a.name < b.name;
    });
    PackResult best;
    long bestArea = -1;
    for (int width = 256; width <= maxSide; width += 128) {
        int h = shelfPack(items, width, pad);
        if (h < 0 || h > maxSide) continue;
        // On equal areas the shape decides: 256 x 768 and 384 x 512 both cover 196608, and the
        // second wins with a difference of 128 against 512. A full tie keeps the narrower page,
        // found first.
        long area = long(width) * h;
        // Prefer squarer pages on ties so neither side grows needlessly.
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::abs(width - h) < std::abs(best.width - best.height))) {
            bestArea = area;
            best = {width, h, true};
        }
    }
    // The items still hold the positions of the last width tried, so the winner is laid out once
    // more.
    if (best.ok) shelfPack(items, best.width, pad);
    return best;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* composePage(const std::vector<PackItem>& items, const PackResult& r, int pad) {
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
    cairo_t* cr = cairo_create(page);
    // Copies pixels with their alpha instead of blending them; the rectangle below limits the copy
    // to the frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const auto& it : items) {
        cairo_set_source_surface(cr, it.image, it.x, it.y);
        cairo_rectangle(cr, it.x, it.y, imgW(it), imgH(it));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo must finish its drawing before the pixels are touched directly, and is told of the
    // changes by the mark_dirty call at the end.
    cairo_surface_flush(page);
    // Extrude each frame's outermost pixels into its padding so filtering never samples a
    // neighbour.
    unsigned char* data = cairo_image_surface_get_data(page);
    int stride = cairo_image_surface_get_stride(page);
    // Rows are found by stride in bytes, since a row may be longer than width x 4.
    auto px = [&](int x, int y) -> uint32_t& { return reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x]; };
    for (const auto& it : items) {
        int x0 = it.x, y0 = it.y, w = imgW(it), h = imgH(it);
        for (int y = y0; y < y0 + h; ++y)
            for (int p = 1; p <= pad; ++p) { px(x0 - p, y) = px(x0, y); px(x0 + w - 1 + p, y) = px(x0 + w - 1, y); }
        // Runs after the sides are filled, so each copied row already includes them and the
        // corners come out right. A frame 10 wide with pad 2 copies 14 pixels, 56 bytes.
        for (int p = 1; p <= pad; ++p) {
            std::memcpy(&px(x0 - pad, y0 - p), &px(x0 - pad, y0), size_t(w + 2 * pad) * 4);
            std::memcpy(&px(x0 - pad, y0 + h - 1 + p), &px(x0 - pad, y0 + h - 1), size_t(w + 2 * pad) * 4);
        }
    }
    cairo_surface_mark_dirty(page);
    return page;
}

// Every pixel fully covered: the game draws such frames without blending.
static bool frameOpaque(const PackItem& it) {
    cairo_surface_t* img = it.image;
    if (cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32) return true;
    cairo_surface_flush(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < imgH(it); ++y) {
        // Each ARGB32 pixel is one native 32-bit word with alpha on top, so the shift works in
        // either byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < imgW(it); ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

// At most one step of alpha anywhere (a touch area's fill): blended it leaves every pixel as
// it was, so the game need not draw it.
static bool frameInvisible(const PackItem& it) {
    cairo_surface_t* img = it.image;
    // A format without this alpha layout is not searched and counts as visible.
    if (cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32) return false;
    cairo_surface_flush(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < imgH(it); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < imgW(it); ++x)
            if ((row[x] >> 24) > 1) return false;
    }
    return true;
}

std::string atlasPlist(const std::vector<PackItem>& items, const PackResult& r,
                       const std::string& textureName) {
    // Sorts pointers, leaving the items in packing order; the plist then lists frames by name.
    std::vector<const PackItem*> sorted;
    for (const auto& it : items) sorted.push_back(&it);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const auto* it : sorted) {
        // The rectangle is the bare frame, as x and y already skip the padding. Offset is zero and
        // the source size repeats the frame size because the packer neither trims nor rotates.
        int w = imgW(*it), h = imgH(*it);
        o << "    <key>" << escape(it->name) << "</key>\n    <dict>\n"
          << "      <key>frame</key><string>{{" << it->x << "," << it->y << "},{" << w << "," << h << "}}</string>\n"
          << "      <key>offset</key><string>{0,0}</string>\n"
          << "      <key>opaque</key>" << (frameOpaque(*it) ? "<true/>" : "<false/>") << "\n"
          << (frameInvisible(*it) ? "      <key>invisible</key><true/>\n" : "")
          << "      <key>rotated</key><false/>\n"
          << "      <key>sourceSize</key><string>{" << w << "," << h << "}</string>\n"
          << "    </dict>\n";
    }
    o << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
      << "    <key>format</key><integer>2</integer>\n"
      << "    <key>size</key><string>{" << r.width << "," << r.height << "}</string>\n"
      << "    <key>textureFileName</key><string>" << escape(textureName) << "</string>\n"
      << "  </dict>\n</dict>\n</plist>\n";
    return o.str();
}

}  // namespace art

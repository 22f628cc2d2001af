// WebpPictures.cpp: librsvg and cairo draw, libwebp encodes.
#include "tools/server_content/lib/WebpPictures.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace servercontent {

// Turns an SVG into a lossless WebP: librsvg draws it on a square cairo surface, the pixels are
// converted to plain RGBA bytes, and libwebp encodes them. `webp` is changed only on success and
// `error` only on failure.
bool renderSvgToWebp(const std::string& svgPath, int size, bool silhouette, std::string& webp, std::string* error) {
    GError* gerr = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svgPath.c_str(), &gerr);
    if (!handle) {
        if (error) *error = "cannot read " + svgPath;
        if (gerr) g_error_free(gerr);
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // A small margin keeps the artwork off the edges of the day band and the tiles.
    const double m = size * 0.04;
    // For size 225 the margin is 9, which leaves a 207 pixel square.
    RsvgRectangle viewport{m, m, size - 2 * m, size - 2 * m};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
    if (gerr) g_error_free(gerr);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        cairo_surface_destroy(surface);
        if (error) *error = "cannot render " + svgPath;
        return false;
    }
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t px;
            // Rows are `stride` bytes apart, which can be more than size * 4.
            std::memcpy(&px, data + y * stride + x * 4, 4);
            const uint8_t a = px >> 24;
            uint8_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // Half-transparent pure red is stored as a = 128, r = 128, and 128 * 255 / 128
            // restores 255. Alpha 0 is left out to avoid dividing by zero.
            if (a) {  // cairo stores premultiplied colour
                r = static_cast<uint8_t>(r * 255 / a);
                g = static_cast<uint8_t>(g * 255 / a);
                b = static_cast<uint8_t>(b * 255 / a);
            }
            if (silhouette) r = g = b = 255;
            uint8_t* o = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            o[0] = r; o[1] = g; o[2] = b; o[3] = a;
        }
    cairo_surface_destroy(surface);
    uint8_t* out = nullptr;
    const size_t n = WebPEncodeLosslessRGBA(rgba.data(), size, size, size * 4, &out);
    if (!n) {
        if (error) *error = "cannot encode " + svgPath + " as WebP";
        return false;
    }
    // The encoder allocated `out`, so it is copied and then released with WebPFree.
    webp.assign(reinterpret_cast<const char*>(out), n);
    WebPFree(out);
    return true;
}

}  // namespace servercontent

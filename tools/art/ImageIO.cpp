// ImageIO.cpp: PNG through cairo, WebP through libwebp (unpremultiplied RGBA).
#include "tools/art/ImageIO.h"

#include <webp/encode.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace art {

// Writes images, text and file copies to disk, making the target's parent folders first, so
// callers can name a path in a folder that does not exist yet. File errors come back as false, not
// as exceptions. A bare file name has no parent and needs no folder, and a folder that already
// exists counts as success.
bool makeParentDirs(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::filesystem::create_directories(parent, ec);
    return !ec;
}

static bool writeWebp(cairo_surface_t* s, const std::string& path) {
    // Cairo may hold back drawing, so the flush must come before the pixels are read directly.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by stride, which can be wider than w * 4 bytes. Each pixel is one
        // native-endian 32-bit word with alpha in the top byte.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint8_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
            // Cairo stores colour multiplied by alpha and WebP wants it plain: red 64 at alpha 128
            // becomes 64 * 255 / 128 = 127. Alpha 0 is skipped to avoid dividing by zero.
            if (a) { r = uint8_t(r * 255 / a); g = uint8_t(g * 255 / a); b = uint8_t(b * 255 / a); }
            o[0] = r; o[1] = g; o[2] = b; o[3] = a;
        }
    }
    uint8_t* out = nullptr;
    size_t n = WebPEncodeRGBA(rgba.data(), w, h, w * 4, 90.0f, &out);
    if (!n) return false;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out), std::streamsize(n));
    // The encoder allocated this buffer, so libwebp's own free has to release it.
    WebPFree(out);
    return bool(f);
}

bool writeImage(cairo_surface_t* s, const std::string& path) {
    if (!makeParentDirs(path)) return false;
    // The match is case-sensitive, and a path with any other ending is written as PNG.
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".webp") == 0) return writeWebp(s, path);
    return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeText(const std::string& path, const std::string& text) {
    if (!makeParentDirs(path)) return false;
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

bool copyFile(const std::string& from, const std::string& to) {
    if (!makeParentDirs(to)) return false;
    std::error_code ec;
    // Without overwrite_existing, a second run would fail on files that are already there.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace art

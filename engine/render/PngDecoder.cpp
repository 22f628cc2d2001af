// PngDecoder.cpp: 8-bit RGBA files (all of the game's art) are inflated by libdeflate straight
// into the surface's own buffer and unfiltered there; anything else goes through libpng's
// simplified reader. Both write B,G,R,A bytes, which is ARGB8888 in memory on a little-endian
// machine.
#include "engine/render/PngDecoder.h"

#include <SDL.h>
#include <libdeflate.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// What the fast path needs of a file: its size and its compressed image data.
struct Layout {
    uint32_t w = 0, h = 0;
    std::vector<std::pair<const uint8_t*, size_t>> idat;
    size_t compressed = 0;
};

bool scan(const uint8_t* data, size_t size, Layout& out) {
    return PngDecoder::walkChunks(data, size, out.w, out.h, [&](size_t at, uint32_t len) {
        out.idat.emplace_back(data + at, len);
        out.compressed += len;
        return true;
    });
}

// Rows of 1 filter byte + stride bytes, unfiltered into rows of stride bytes in the same
// buffer (each row moves left by its index + 1, never over a row still to be read).
bool unfilter(uint8_t* buf, uint32_t h, size_t stride) {
    std::vector<uint8_t> zero(stride, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* raw = buf + size_t(y) * (stride + 1);
        const uint8_t filter = raw[0];
        uint8_t* dst = buf + size_t(y) * stride;
        std::memmove(dst, raw + 1, stride);
        if (!PngDecoder::unfilterRow(filter, dst, y ? dst - stride : zero.data(), stride)) return false;
    }
    return true;
}

}  // namespace

bool PngDecoder::unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* up, size_t stride) {
    uint8_t* __restrict cur = row;
    const uint8_t* __restrict above = up;
    switch (filter) {
        case 0: break;
        // Per pixel, its four channels side by side: they do not depend on each other.
        case 1:
            for (size_t x = 4; x < stride; x += 4)
                for (size_t k = 0; k < 4; ++k) cur[x + k] = uint8_t(cur[x + k] + cur[x + k - 4]);
            break;
        case 2:
            for (size_t x = 0; x < stride; ++x) cur[x] = uint8_t(cur[x] + above[x]);
            break;
        case 3:
            for (size_t k = 0; k < 4; ++k) cur[k] = uint8_t(cur[k] + (above[k] >> 1));
            for (size_t x = 4; x < stride; x += 4)
                for (size_t k = 0; k < 4; ++k) cur[x + k] = uint8_t(cur[x + k] + ((cur[x + k - 4] + above[x + k]) >> 1));
            break;
        case 4:
            for (size_t k = 0; k < 4; ++k) cur[k] = uint8_t(cur[k] + above[k]);
            for (size_t x = 4; x < stride; x += 4)
                for (size_t k = 0; k < 4; ++k) {
                    const int a = cur[x + k - 4], b = above[x + k], c = above[x + k - 4];
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    cur[x + k] = uint8_t(cur[x + k] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
                }
            break;
        default: return false;
    }
    return true;
}

bool PngDecoder::walkChunks(const uint8_t* data, size_t size, uint32_t& w, uint32_t& h,
                            const std::function<bool(size_t, uint32_t)>& idat) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t off = 8;
    bool header = false, any = false;
    while (off + 12 <= size) {
        const uint32_t len = be32(data + off);
        const uint8_t* type = data + off + 4;
        if (len > size - off - 12) return false;
        const uint8_t* body = data + off + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // Width, height, depth 8, colour type 6 (RGBA), deflate, adaptive filters, no interlace.
            if (header || len != 13 || body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            w = be32(body);
            h = be32(body + 4);
            header = true;
        } else if (!header) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            any = true;
            if (!idat(off + 8, len)) return true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return any;
        } else if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "cHRM", 4) == 0 ||
                   std::memcmp(type, "iCCP", 4) == 0 || !(type[0] & 0x20)) {
            return false;  // colour conversion, or a critical chunk this does not know
        }
        off += 12 + len;
    }
    return false;
}

namespace {

SDL_Surface* decodeFast(const uint8_t* data, size_t size) {
    Layout png;
    if (!scan(data, size, png) || png.w == 0 || png.h == 0 || png.w > uint32_t(PngDecoder::kMaxSide) ||
        png.h > uint32_t(PngDecoder::kMaxSide))
        return nullptr;
    const size_t stride = size_t(png.w) * 4, raw = (stride + 1) * png.h;
    std::vector<uint8_t> joined;
    const uint8_t* in = png.idat[0].first;
    if (png.idat.size() > 1) {
        joined.reserve(png.compressed);
        for (const auto& [p, n] : png.idat) joined.insert(joined.end(), p, p + n);
        in = joined.data();
    }
    // SDL's allocator, so the surface frees it as its own pixels.
    auto* buf = static_cast<uint8_t*>(SDL_malloc(raw));
    if (!buf) return nullptr;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    size_t got = 0;
    const bool inflated = inflater && libdeflate_zlib_decompress(inflater, in, png.compressed, buf, raw, &got) ==
                                          LIBDEFLATE_SUCCESS && got == raw;
    if (inflater) libdeflate_free_decompressor(inflater);
    if (!inflated || !unfilter(buf, png.h, stride)) {
        SDL_free(buf);
        return nullptr;
    }
    // R,G,B,A to B,G,R,A.
    auto* px = reinterpret_cast<uint32_t*>(buf);
    for (size_t i = 0, n = size_t(png.w) * png.h; i < n; ++i) {
        const uint32_t v = px[i];
        px[i] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(buf, int(png.w), int(png.h), 32, int(stride),
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_free(buf);
        return nullptr;
    }
    s->flags &= ~SDL_PREALLOC;  // the surface owns the buffer now
    return s;
}

}  // namespace

SDL_Surface* PngDecoder::decode(const uint8_t* data, size_t size) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !data || size < 8) return nullptr;
    if (SDL_Surface* s = decodeFast(data, size)) return s;
    return decodeGeneral(data, size);
}

SDL_Surface* PngDecoder::decodeGeneral(const uint8_t* data, size_t size) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !data || size < 8) return nullptr;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return nullptr;
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        return nullptr;
    }
    img.format = PNG_FORMAT_BGRA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(img.width), static_cast<int>(img.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        png_image_free(&img);
        return nullptr;
    }
    if (!png_image_finish_read(&img, nullptr, s->pixels, s->pitch, nullptr)) {
        png_image_free(&img);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool PngDecoder::write(const std::string& path, const void* argb, int w, int h, int pitch) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !argb || w <= 0 || h <= 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_BGRA;
    const bool ok = png_image_write_to_file(&img, path.c_str(), 0, argb, pitch, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

}  // namespace eng

// ImageHeader.h: the size an image file claims, read from its header before any decoding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

struct ImageHeader {
    enum class Format { Unknown, Png, WebP, Jpeg };
    Format format = Format::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Reads the format and the dimensions from the first bytes of a PNG, WebP or JPEG file;
// false for anything else, a truncated header or a zero size.
bool readImageHeader(const uint8_t* data, size_t size, ImageHeader& out);

// Largest sides decoded: the game's own art, and pictures that came from a download.
constexpr uint32_t kMaxArtSide = 4096;
constexpr uint32_t kMaxDownloadedSide = 2048;

// Why an image must not be decoded under a cap of maxSide × maxSide ("" when it may).
std::string imageRefusal(const uint8_t* data, size_t size, uint32_t maxSide);

}  // namespace eng

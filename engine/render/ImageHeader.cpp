// ImageHeader.cpp: PNG IHDR, WebP VP8/VP8L/VP8X and JPEG start-of-frame readers.
#include "engine/render/ImageHeader.h"

#include <cstring>

namespace eng {

namespace {

// Finds an image's format and pixel size from its leading bytes, without decoding it.
// readImageHeader() tries the PNG, WebP and JPEG readers in turn and stops at the first that
// accepts the data. imageRefusal() builds on it to turn an unreadable header or an oversized side
// into a message. PNG and JPEG store numbers high byte first and WebP low byte first, hence the
// two families of byte readers; these check no bounds, so their callers test the length first.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

bool png(const uint8_t* d, size_t n, ImageHeader& out) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 for each side.
    if (n < 24 || std::memcmp(d, kSig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    out.format = ImageHeader::Format::Png;
    out.width = be32(d + 16);
    out.height = be32(d + 20);
    return true;
}

bool webp(const uint8_t* d, size_t n, ImageHeader& out) {
    // 30 bytes cover the furthest field read below, the VP8X height at c + 15 to c + 17, which is
    // d + 27 to d + 29.
    if (n < 30 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WEBP", 4) != 0) return false;
    const uint8_t* c = d + 12;
    out.format = ImageHeader::Format::WebP;
    if (std::memcmp(c, "VP8X", 4) == 0) {
        // Canvas size minus one, 24 bits each.
        out.width = le24(c + 12) + 1;
        out.height = le24(c + 15) + 1;
        return true;
    }
    if (std::memcmp(c, "VP8 ", 4) == 0) {
        // Frame tag (3 bytes), start code 9d 01 2a, then 14-bit sizes.
        if (c[11] != 0x9d || c[12] != 0x01 || c[13] != 0x2a) return false;
        // The top two bits of each field are a scaling hint, not part of the size.
        out.width = le16(c + 14) & 0x3fff;
        out.height = le16(c + 16) & 0x3fff;
        return true;
    }
    if (std::memcmp(c, "VP8L", 4) == 0) {
        if (c[8] != 0x2f) return false;
        // Width minus one fills the low 14 bits and height minus one the next 14, so the smallest
        // picture is 1 x 1.
        const uint32_t bits = uint32_t(c[9]) | uint32_t(c[10]) << 8 | uint32_t(c[11]) << 16 | uint32_t(c[12]) << 24;
        out.width = (bits & 0x3fff) + 1;
        out.height = ((bits >> 14) & 0x3fff) + 1;
        return true;
    }
    return false;
}

bool jpeg(const uint8_t* d, size_t n, ImageHeader& out) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        const uint8_t marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's, hence the minimum of 2 and the
        // step of 2 + len below.
        const size_t len = be16(d + i + 2);
        if (len < 2) return false;
        // C4, C8 and CC lie in the frame range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic coding conditioning.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // A precision byte follows the length, then two bytes of height and two of width,
            // ending at i + 9.
            if (i + 9 > n || len < 7) return false;
            out.format = ImageHeader::Format::Jpeg;
            out.height = be16(d + i + 5);
            out.width = be16(d + i + 7);
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before a frame
        i += 2 + len;
    }
    return false;
}

}  // namespace

bool readImageHeader(const uint8_t* data, size_t size, ImageHeader& out) {
    out = ImageHeader();
    if (!data) return false;
    const bool known = png(data, size, out) || webp(data, size, out) || jpeg(data, size, out);
    // webp() sets the format before it knows the chunk type, so a failed read has to clear what
    // was left in out.
    if (!known || out.width == 0 || out.height == 0) {
        out = ImageHeader();
        return false;
    }
    return true;
}

std::string imageRefusal(const uint8_t* data, size_t size, uint32_t maxSide) {
    ImageHeader h;
    if (!readImageHeader(data, size, h)) return "not a PNG, WebP or JPEG image with a valid header";
    if (h.width > maxSide || h.height > maxSide)
        return "it claims " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels, above the " +
               std::to_string(maxSide) + " x " + std::to_string(maxSide) + " allowed";
    return "";
}

}  // namespace eng

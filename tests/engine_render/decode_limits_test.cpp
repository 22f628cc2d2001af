// decode_limits_test.cpp: image headers are read before decoding, and images above the caps
// are refused (with a log line) instead of decoded.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/render/ImageHeader.h"
#include "engine/render/Texture2D.h"
#include "engine/services/FileUtils.h"
#include "tests/common/TempDir.h"

using namespace eng;

namespace {

// Takes ints so that character literals and values above 127 can share one brace list; each is cut
// to its low byte.
std::vector<uint8_t> bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b) v.push_back(uint8_t(x));
    return v;
}

// A PNG signature and IHDR chunk claiming w x h, then a few bytes of nothing: 100 bytes.
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    // Sixteen bytes up to and including the chunk name; the 13 is the length the chunk declares:
    // the eight size bytes written next plus five more.
    std::vector<uint8_t> v = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    // Each size goes out as four bytes, highest first, as PNG stores it: 640 becomes 00 00 02 80.
    for (uint32_t x : {w, h})
        for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
    // The same nine bytes whatever the size: five finish the chunk and four stand in the place of
    // its checksum, which is not computed. That makes 33 bytes, and the resize adds 67 zeros.
    for (int b : {8, 6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}) v.push_back(uint8_t(b));
    v.resize(100, 0);
    return v;
}

// Works on its own copy, so the caller's bytes stay as they were. An n above the current size
// would pad with zeros instead of cutting.
std::vector<uint8_t> truncated(std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& v) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read straight after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
}

// Writes a real picture in one opaque colour, unlike pngClaiming, so a test can expect it to load.
// The folder must already exist.
void writePng(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff336699);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

}  // namespace

TEST(ImageHeaders, FormatsAndSizesAreRead) {
    // One row per input. Refused rows expect Unknown and 0 x 0, so a failed read must not leave
    // half-read values behind.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool ok;
        ImageHeader::Format format;
        uint32_t w, h;
    } cases[] = {
        {"png", pngClaiming(640, 480), true, ImageHeader::Format::Png, 640, 480},
        {"png claiming 60000", pngClaiming(60000, 60000), true, ImageHeader::Format::Png, 60000, 60000},
        {"png of zero width", pngClaiming(0, 10), false, ImageHeader::Format::Unknown, 0, 0},
        {"webp lossy",
         bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 0, 0, 0, 0, 0, 0, 0,
                0x9d, 0x01, 0x2a, 0x80, 0x02, 0xe0, 0x01, 0, 0}),
         true, ImageHeader::Format::WebP, 640, 480},
        {"webp lossless",
         bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0, 0x2f,
                0x7f, 0xc0, 0x77, 0x00, 0, 0, 0, 0, 0}),
         true, ImageHeader::Format::WebP, 128, 480},
        {"webp extended",
         bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0,
                0x5f, 0xea, 0x00, 0x5f, 0xea, 0x00}),
         true, ImageHeader::Format::WebP, 60000, 60000},
        {"jpeg",
         bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xC0, 0x00, 0x11, 8, 0x01, 0xE0, 0x02, 0x80}),
         true, ImageHeader::Format::Jpeg, 640, 480},
        {"jpeg scan before any frame", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x04, 0, 0, 0xFF, 0xC0}), false,
         ImageHeader::Format::Unknown, 0, 0},
        {"jpeg segment running off the end", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0}), false,
         ImageHeader::Format::Unknown, 0, 0},
        {"truncated png", truncated(pngClaiming(10, 10), 20), false,
         ImageHeader::Format::Unknown, 0, 0},
        {"gif", bytes({'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0}), false, ImageHeader::Format::Unknown, 0,
         0},
        {"empty", {}, false, ImageHeader::Format::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a size read from an earlier row cannot make a later one pass.
        ImageHeader h;
        EXPECT_EQ(readImageHeader(c.data.data(), c.data.size(), h), c.ok) << c.what;
        EXPECT_EQ(h.format, c.format) << c.what;
        EXPECT_EQ(h.width, c.w) << c.what;
        EXPECT_EQ(h.height, c.h) << c.what;
    }
}

TEST(ImageDecodeCaps, AHugeClaimIsRefusedBeforeDecodingWithALogLine) {
    TempDir dir;
    const std::string path = dir / "bomb.png";
    writeFile(path, pngClaiming(60000, 60000));
    // Capture has to start before the decode; fetching the text also ends it, so the last check
    // below logs as usual.
    testing::internal::CaptureStderr();
    SDL_Surface* s = Texture2D::decodeFile(path);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr);
    EXPECT_NE(log.find("bomb.png"), std::string::npos) << log;
    // A null result alone could also come from a decoder failing on the missing pixel data. The
    // claimed size in the log shows that the header was read.
    EXPECT_NE(log.find("60000 x 60000"), std::string::npos) << log;
    EXPECT_EQ(Texture2D::createWithFile(path), nullptr);
}

// Two pictures of equal size differ only in their folder, so the folder alone must decide which
// cap applies. This needs kMaxDownloadedSide + 8 to stay within kMaxArtSide.
TEST(ImageDecodeCaps, DownloadedPicturesHaveTheSmallerCap) {
    TempDir art, data;
    FileUtils::getInstance()->setWritablePath(data / "w");
    const std::string wide = std::to_string(kMaxDownloadedSide + 8);
    const std::string inArt = art / "wide.png";
    // Joined without a separator, so the returned path has to end in one; the writable path must
    // be set before this.
    const std::string inDownloads = FileUtils::getInstance()->getWritablePath() + "wide.png";
    // Four rows keep the file small and leave the width as the side under test.
    writePng(inArt, int(kMaxDownloadedSide + 8), 4);
    writePng(inDownloads, int(kMaxDownloadedSide + 8), 4);
    writePng(art / "small.png", 32, 16);

    Ptr<Texture2D> ok = Texture2D::createWithFile(inArt);
    // Asserted, not just expected, because the next line dereferences the texture.
    ASSERT_TRUE(ok) << "art may be as large as " << kMaxArtSide;
    EXPECT_EQ(ok->getPixelsWide(), int(kMaxDownloadedSide + 8));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Texture2D::createWithFile(inDownloads), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(wide + " x 4"), std::string::npos);
    EXPECT_TRUE(Texture2D::createWithFile(art / "small.png"));
}

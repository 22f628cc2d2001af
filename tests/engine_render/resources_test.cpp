// resources_test.cpp: property lists, images (PNG and WebP), the texture cache with its
// asynchronous loads and releases, atlases, bitmap fonts and the font map, read from files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/core/MainQueue.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/FontCache.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture2D.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Plist.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// One document holds each kind of value the parser knows, so a change to one branch shows up
// beside the others. The checks after the parse also fix how lookups behave when the key or index
// is not there.
TEST(Plist, ReadsEveryValueKind) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "x">
<plist version="1.0"><dict>
  <!-- a comment -->
  <key>name</key><string>A &amp; B &lt;3&gt; &#233;</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.25</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>empty</key><string/>
  <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
  <key>nested</key><dict><key>inner</key><real>1e3</real></dict>
</dict></plist>)";
    std::string err;
    PlistValue v = Plist::parse(xml, &err);
    // The parser's message is printed on failure, and stopping here keeps the lookups below from
    // reporting a dozen follow-on errors.
    ASSERT_TRUE(v.isDict()) << err;
    // Named entities and a numeric one are both decoded: &#233; is code point U+00E9, which
    // becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(v["name"].asString(), "A & B <3> \xC3\xA9");
    EXPECT_EQ(v["count"].asInt(), -42);
    EXPECT_DOUBLE_EQ(v["ratio"].asDouble(), 0.25);
    EXPECT_TRUE(v["yes"].asBool());
    // The fallback passed in is true, so a false result can only come from the parsed element and
    // not from the default.
    EXPECT_FALSE(v["no"].asBool(true));
    EXPECT_EQ(v["empty"].asString("x"), "");
    ASSERT_EQ(v["list"].size(), 3u);
    EXPECT_EQ(v["list"][1].asString(), "two");
    EXPECT_TRUE(v["list"][2].isDict());
    // An index past the end of the three entries gives a null value instead of reading out of
    // bounds.
    EXPECT_TRUE(v["list"][7].isNull());
    EXPECT_FLOAT_EQ(v["nested"]["inner"].asFloat(), 1000.0f);
    // A missing key gives a null value that can itself be indexed, so callers may chain lookups
    // and test just the last result.
    EXPECT_TRUE(v["missing"]["deeper"].isNull());
    // Lenient conversions: numbers kept in strings are read as numbers.
    EXPECT_EQ(PlistValue::makeString("12.5").asDouble(), 12.5);
    // Text that is not a number falls back to the caller's default, here 7, rather than to zero.
    EXPECT_EQ(PlistValue::makeString("zz").asInt(7), 7);
}

// A malformed document gives a null value as a whole, never the part read so far, and a message in
// err. Callers can therefore test the result alone and use the message for reporting.
TEST(Plist, RejectsMalformedInput) {
    const char* bad[] = {
        "",
        "<plist><dict><key>a</key></dict></plist>",                // key without value
        "<plist><dict><string>x</string></dict></plist>",          // value without key
        "<plist><dict><key>a</key><integer>x</integer></dict></plist>",
        "<plist><dict><key>a</key><string>open</dict></plist>",
        "<plist><array><blob/></array></plist>",
        "<plist><dict>",
    };
    for (const char* b : bad) {
        // A fresh string for each case, so a message left by the previous document cannot satisfy
        // the check.
        std::string err;
        EXPECT_TRUE(Plist::parse(b, &err).isNull()) << b;
        EXPECT_FALSE(err.empty()) << b;
    }
    // Deep nesting fails cleanly instead of exhausting the stack.
    std::string deep = "<plist>";
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    // No error string is passed, so a parse that fails must also cope with a caller who did not
    // ask for the reason.
    EXPECT_TRUE(Plist::parse(deep).isNull());
}

// Atlas files keep rectangles and points as text in braces. The numbers come out in the order x,
// y, width, height; spaces around them, fractions and negative values are accepted.
TEST(Plist, ParsesAtlasGeometryStrings) {
    float x, y, w, h;
    EXPECT_TRUE(parsePlistRect("{{2,4},{30,40}}", x, y, w, h));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(h, 40);
    EXPECT_TRUE(parsePlistRect("{ { 1.5 , 2 } , { 3 , 4 } }", x, y, w, h));
    EXPECT_EQ(x, 1.5f);
    EXPECT_TRUE(parsePlistPoint("{-3,7.5}", x, y));
    EXPECT_EQ(y, 7.5f);
    // A single pair is a valid point but only half a rectangle, so it is refused. The outputs are
    // not looked at after a failure; only the return value counts.
    EXPECT_FALSE(parsePlistRect("{1,2}", x, y, w, h));
    EXPECT_FALSE(parsePlistPoint("", x, y));
}

// A folder of files made for one test, used as the resource root.
class FilesTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test programs running at the same time out of each
    // other's files. Empty search paths leave the resource root as the place where names are
    // looked up. The content scale of 2 is what halves pixel sizes in the expectations below.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("render-res-" + std::to_string(::getpid()));
        fs::create_directories(dir / "fonts");
        FileUtils::getInstance()->setResourceRoot(dir.string());
        FileUtils::getInstance()->setSearchPaths({});
        Director::getInstance()->setContentScaleFactor(2);
        // The asynchronous test expects an exact number of tasks in flight, so nothing may be left
        // over from an earlier test.
        MainQueue::clear();
    }
    // The caches are singletons that outlive a test, while file names are reused: sheet.png is 64
    // x 32 in one test and 16 x 8 in another. Without this a later test could be handed the
    // earlier picture.
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FontCache::reset();
        fs::remove_all(dir);
    }
    // A w x h image of one colour, as PNG.
    std::string png(const std::string& name, int w, int h, uint32_t argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        std::string p = (dir / name).string();
        // The name may contain a subfolder, as in fonts/tiny.png, and saving does not create
        // folders by itself.
        fs::create_directories(fs::path(p).parent_path());
        EXPECT_EQ(IMG_SavePNG(s, p.c_str()), 0);
        SDL_FreeSurface(s);
        return p;
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so it can be read on the next line. Folders are not created here: the name must lie in
    // dir or in its fonts folder.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
};

// Two formats go through the same cache call, and two kinds of failure, a file that is no image
// and a file that is absent, both give null.
TEST_F(FilesTest, LoadsPngAndWebp) {
    png("a.png", 6, 4, 0xff102030);
    // WebP: 3 x 2 opaque green, lossless.
    uint8_t rgba[3 * 2 * 4];
    // Four bytes a pixel in the order red, green, blue, alpha, for six pixels.
    for (int i = 0; i < 6; ++i) rgba[i * 4] = 0, rgba[i * 4 + 1] = 200, rgba[i * 4 + 2] = 0, rgba[i * 4 + 3] = 255;
    uint8_t* out = nullptr;
    // The stride is in bytes: 3 pixels of 4 bytes make 12. The encoder allocates the output
    // itself, so it must be released with WebPFree, and it returns 0 when it fails.
    size_t n = WebPEncodeLosslessRGBA(rgba, 3, 2, 12, &out);
    ASSERT_GT(n, 0u);
    std::ofstream((dir / "b.webp").string(), std::ios::binary).write(reinterpret_cast<char*>(out), static_cast<long>(n));
    WebPFree(out);
    write("c.png", "not an image");

    TextureCache* tc = TextureCache::getInstance();
    Texture2D* a = tc->addImage("a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getPixelsWide(), 6);
    EXPECT_EQ(a->getContentSize(), Size(3, 2));  // content scale 2
    EXPECT_EQ(tc->addImage("a.png"), a);  // cached
    Texture2D* b = tc->addImage("b.webp");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getPixelsHigh(), 2);
    // The mask drops alpha from the ARGB word. Green 200 is 0xc8, and since the encoding is
    // lossless the value can be compared exactly.
    EXPECT_EQ(static_cast<uint32_t*>(b->getSurface()->pixels)[0] & 0xffffff, 0x00c800u);
    EXPECT_FALSE(tc->addImage("c.png"));
    EXPECT_FALSE(tc->addImage("missing.png"));
}

// Loads are requested on this thread and finish when the queue is drained on it, so the callbacks
// can fill plain local variables without a lock. They capture those locals by reference, which is
// why the queue has to be emptied before the test returns.
TEST_F(FilesTest, AsyncLoadsFinishOnTheMainQueue) {
    png("x.png", 8, 8, 0xffffffff);
    png("y.png", 4, 4, 0xffffffff);
    TextureCache* tc = TextureCache::getInstance();
    std::vector<std::string> got;
    int failed = 0;
    tc->addImageAsync("x.png", [&](Texture2D* t) { got.push_back(t ? t->getPath() : ""); });
    tc->addImageAsync("x.png", [&](Texture2D* t) { got.push_back(t ? t->getPath() : ""); });  // shared decode
    tc->addImageAsync("y.png", [&](Texture2D* t) { got.push_back(t ? t->getPath() : ""); });
    // A failed load still calls back, with null, so a caller that counts its pending loads gets to
    // the end.
    tc->addImageAsync("nope.png", [&](Texture2D* t) { failed += t == nullptr; });
    // Each request counts as a task of its own, even though the two for x.png share one decode.
    EXPECT_EQ(MainQueue::tasksInFlight(), 4);
    EXPECT_TRUE(got.empty());  // nothing completes before the main thread drains
    // The wait is bounded: at most 500 rounds with a pause of 2 ms, about a second of sleeping. A
    // load that never completes then fails the next check instead of hanging the run.
    for (int i = 0; i < 500 && MainQueue::tasksInFlight() > 0; ++i) {
        MainQueue::drain();
        SDL_Delay(2);
    }
    EXPECT_EQ(MainQueue::tasksInFlight(), 0);
    // Three successes are two callbacks for x.png and one for y.png, while the cache below holds
    // two textures because x.png is stored once.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(failed, 1);
    EXPECT_NE(tc->getTextureForKey("x.png"), nullptr);
    EXPECT_EQ(tc->getTextureCount(), 2u);
    // An image already loaded still completes through the queue.
    bool again = false;
    tc->addImageAsync("y.png", [&](Texture2D* t) { again = t != nullptr; });
    // The callback must not run inside the request, even for a cached image. Callers can rely on
    // the code after the request running first in both cases.
    EXPECT_FALSE(again);
    MainQueue::drain();
    EXPECT_TRUE(again);
}

// The sprite holds a reference to keep.png, while drop.png is held by the cache alone. That
// difference decides which one the cleanup may release.
TEST_F(FilesTest, UnusedTexturesAreReleased) {
    png("keep.png", 2, 2, 0xffffffff);
    png("drop.png", 2, 2, 0xffffffff);
    TextureCache* tc = TextureCache::getInstance();
    auto sprite = Sprite::create("keep.png");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(tc->addImage("drop.png"));
    // The live count covers the whole process, so the checks below compare against this starting
    // value instead of absolute numbers.
    size_t live = Texture2D::liveCount();
    EXPECT_EQ(tc->getLoadedTextureKeys().size(), 2u);
    tc->removeUnusedTextures();
    std::vector<std::string> keys = tc->getLoadedTextureKeys();
    ASSERT_EQ(keys.size(), 1u);
    // The name is searched for within the key, so the check holds whether the key is the bare name
    // or a longer path.
    EXPECT_NE(keys[0].find("keep.png"), std::string::npos);
    EXPECT_EQ(Texture2D::liveCount(), live - 1);  // really freed
    // Removing a texture in use only drops the cache's hold.
    tc->removeTextureForKey("keep.png");
    EXPECT_TRUE(tc->getLoadedTextureKeys().empty());
    EXPECT_NE(sprite->getTexture(), nullptr);
    // The cache let go of the texture above, so the sprite held the last reference and dropping it
    // frees the texture: two fewer than at the start.
    sprite = nullptr;
    EXPECT_EQ(Texture2D::liveCount(), live - 2);
}

// Four entries cover a plain frame, a trimmed one, one stored turned and one whose rectangle
// cannot be read. The last is left out without failing the rest of the sheet.
TEST_F(FilesTest, AtlasFramesFromPlist) {
    png("sheet.png", 64, 32, 0xff808080);
    write("sheet.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
<key>frames</key><dict>
 <key>tile.png</key><dict><key>frame</key><string>{{0,0},{20,20}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{20,20}</string></dict>
 <key>trim.png</key><dict><key>frame</key><string>{{20,0},{10,8}}</string><key>offset</key><string>{2,-1}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{16,12}</string></dict>
 <key>turned.png</key><dict><key>frame</key><string>{{32,0},{12,6}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceSize</key><string>{12,6}</string></dict>
 <key>broken.png</key><dict><key>frame</key><string>nonsense</string></dict>
</dict>
<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string><key>size</key><string>{64,32}</string></dict>
</dict></plist>)");
    SpriteFrameCache* fc = SpriteFrameCache::getInstance();
    ASSERT_TRUE(fc->addSpriteFramesWithFile("sheet.plist"));  // texture from the metadata
    EXPECT_TRUE(fc->isSpriteFramesWithFileLoaded("sheet.plist"));
    SpriteFrame* tile = fc->getSpriteFrameByName("tile.png");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->getOriginalSize(), Size(10, 10));  // 20 px at scale 2
    SpriteFrame* trim = fc->getSpriteFrameByName("trim.png");
    ASSERT_TRUE(trim);
    // The offset is the distance between the centre of the trimmed picture and the centre of its
    // source, so half the removed margin is added to get a corner.
    Rect r = trim->getTrimmedRectInContent();
    // (16 - 10) / 2 + 2 = 5 px, (12 - 8) / 2 - 1 = 1 px, halved.
    EXPECT_FLOAT_EQ(r.origin.x, 2.5f);
    EXPECT_FLOAT_EQ(r.origin.y, 0.5f);
    EXPECT_FLOAT_EQ(r.size.width, 5);
    SpriteFrame* turned = fc->getSpriteFrameByName("turned.png");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->isRotated());
    // The file gives the size as it is before turning, 12 x 6, but the sheet stores it on its
    // side, so the area to read is 6 wide and 12 high. The original size stays upright: 12 x 6
    // pixels at scale 2 is 6 x 3.
    EXPECT_EQ(turned->getRectInPixels(), Rect(32, 0, 6, 12));  // stored turned
    EXPECT_EQ(turned->getOriginalSize(), Size(6, 3));
    EXPECT_EQ(fc->getSpriteFrameByName("broken.png"), nullptr);
    EXPECT_EQ(fc->getSpriteFrameByName("absent.png"), nullptr);
    fc->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(fc->getSpriteFrameByName("tile.png"), nullptr);
    EXPECT_FALSE(fc->addSpriteFramesWithFile("missing.plist"));
    write("notes.plist", "<plist><dict><key>frames</key><dict></dict></dict></plist>");
    // This list names no texture in its metadata, so the name is passed in. With no such picture
    // and no frames the load has to report failure.
    EXPECT_FALSE(fc->addSpriteFramesWithFile("notes.plist", "missing.png"));
}

// The description uses CRLF line ends, so a carriage return after the last value of a line must
// not spoil the number. The page picture is named relative to the description and is found beside
// it in the fonts folder.
TEST_F(FilesTest, BitmapFontFromFntFile) {
    png("fonts/tiny.png", 32, 16, 0xffffffff);
    write("fonts/tiny.fnt",
          "info face=\"Tiny\" size=8 bold=0\r\n"
          "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1\r\n"
          "page id=0 file=\"tiny.png\"\r\n"
          "chars count=2\r\n"
          "char id=65 x=0 y=0 width=6 height=8 xoffset=0 yoffset=1 xadvance=7 page=0\r\n"
          "char id=66 x=8 y=0 width=6 height=8 xoffset=0 yoffset=1 xadvance=7 page=0\r\n"
          "kernings count=1\r\nkerning first=65 second=66 amount=-2\r\n");
    auto label = Label::createWithBMFont("fonts/tiny.fnt", "AB");
    ASSERT_TRUE(label);
    // 7 - 2 (kerning) + 7 = 12 px, 10 px line, at content scale 2.
    EXPECT_EQ(label->getContentSize(), Size(6, 5));
    label->setString("AB\nA");
    EXPECT_EQ(label->getStringNumLines(), 2);
    // The header line alone, without line height, page or characters, is not enough for a font,
    // and no label is made from it.
    write("fonts/bad.fnt", "info face=x\n");
    EXPECT_FALSE(Label::createWithBMFont("fonts/bad.fnt", "A"));
}

// The map translates the font names used by the game into files that exist. Keys beside the font
// list, such as _what, must not disturb reading it.
TEST_F(FilesTest, FontMapResolvesGameFontNames) {
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "fonts/real.ttf");
    write("fonts/fontmap.json", R"({"_what": "x", "fonts": {"fonts/Game-Font.ttf": "fonts/real.ttf",
        "fonts/Gone.ttf": "fonts/missing.ttf"}})");
    // The map has just been written, so anything the font cache kept from before has to go for the
    // new file to count.
    FontCache::reset();
    // Four outcomes: a mapped name gives its target's full path, an unmapped name that exists
    // resolves to itself, a name mapped to an absent file gives an empty string, and so does an
    // unknown name.
    EXPECT_EQ(FontCache::resolve("fonts/Game-Font.ttf"), (dir / "fonts/real.ttf").string());
    EXPECT_EQ(FontCache::resolve("fonts/real.ttf"), (dir / "fonts/real.ttf").string());
    EXPECT_EQ(FontCache::resolve("fonts/Gone.ttf"), "");
    EXPECT_EQ(FontCache::resolve("fonts/Other.ttf"), "");
    EXPECT_TRUE(Label::createWithTTF("hi", "fonts/Game-Font.ttf", 20));
    EXPECT_FALSE(Label::createWithTTF("hi", "fonts/Other.ttf", 20));
}

}  // namespace

namespace {

// Pixels of a surface as ARGB words, rows top to bottom.
std::vector<uint32_t> words(SDL_Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
        // The pitch is in bytes and may be larger than the width times four, so rows are stepped
        // through a byte pointer and any padding is left out. The surface must have 32-bit pixels.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

// The picture mixes many alpha levels, including 0, so premultiplying or clearing the colour of
// see-through pixels would show as a difference.
TEST_F(FilesTest, PngDecodesStraightToTheSamePixelsAsTheGeneralLoader) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    // Alpha reaches at most 34 * 7 = 238 and needs no mask; red and green wrap at 256. Pixel 20
    // gets alpha 140, red 260 & 255 = 4, green 580 & 255 = 68 and blue 235: 0x8c0444eb. Writing
    // straight through works because rows of 7 four-byte pixels carry no padding.
    for (int i = 0; i < 35; ++i) px[i] = (uint32_t(i * 7) << 24) | (uint32_t(i * 13 & 255) << 16) | (uint32_t(i * 29 & 255) << 8) | uint32_t(255 - i);
    std::string p = (dir / "mixed.png").string();
    ASSERT_EQ(IMG_SavePNG(s, p.c_str()), 0);
    SDL_Surface* direct = Texture2D::decodeFile(p);
    SDL_Surface* raw = IMG_Load(p.c_str());
    ASSERT_TRUE(direct && raw);
    // The general loader may return another channel order, so its surface is converted first;
    // otherwise equal pictures would compare as different words.
    SDL_Surface* general = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(direct->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(words(direct), words(general));
    SDL_FreeSurface(general);
    SDL_FreeSurface(raw);
    SDL_FreeSurface(direct);
    SDL_FreeSurface(s);
}

// Reads in binary so no byte is translated. A file that cannot be opened gives an empty vector,
// not an error.
std::vector<uint8_t> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FilesTest, TheGamesArtDecodesFastToLibpngsPixels) {
    // Every sheet and picture of the standard art folder (all five row filters occur in them).
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(TAVORA_RESOURCE_DIR) / "w800")) {
        if (e.path().extension() != ".png") continue;
        const std::vector<uint8_t> b = fileBytes(e.path());
        // The same bytes go through both decoders, so a difference points to the decoding itself
        // and not to how the file was read.
        SDL_Surface* fast = PngDecoder::decode(b.data(), b.size());
        SDL_Surface* ref = PngDecoder::decodeGeneral(b.data(), b.size());
        ASSERT_TRUE(fast && ref) << e.path();
        EXPECT_EQ(words(fast), words(ref)) << e.path();
        SDL_FreeSurface(fast);
        SDL_FreeSurface(ref);
        ++files;
    }
    // Without a minimum count, a folder with no pictures in it would pass without comparing
    // anything.
    EXPECT_GE(files, 6);
}

// A PNG of the given chunks (CRCs filled in) after the signature.
std::vector<uint8_t> pngOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG stores lengths and checksums with the highest byte first, so the shift starts at 24 and
    // goes down to 0.
    auto be = [&out](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    for (const auto& [type, body] : chunks) {
        be(uint32_t(body.size()));
        // The checksum covers the type and the body but not the length, so the start is noted
        // after the length is written. An index is kept rather than a pointer because the vector
        // may move as it grows.
        const size_t at = out.size();
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), body.begin(), body.end());
        be(uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
    }
    return out;
}

std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& raw) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    // The buffer is first made as large as the worst case and then cut to the size the compressor
    // reports.
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, raw.size()));
    out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

TEST_F(FilesTest, BrokenPngsAreRefusedNotMisread) {
    // A 2 x 2 RGBA image, rows filtered Sub and Paeth.
    const std::vector<uint8_t> ihdr = {0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0};
    // Each row is a filter byte and 8 bytes of pixels. Sub gives 10 + 5 = 15 for the second red.
    // Below, the first red is 1 + 10 = 11. For the last, Paeth predicts from 11 + 15 - 10 = 16;
    // the value above, 15, is nearest, so the result is 15 + 1 = 16, or 0x10.
    const std::vector<uint8_t> rows = {1, 10, 20, 30, 255, 5, 5, 5, 0, 4, 1, 2, 3, 0, 1, 1, 1, 0};
    const std::vector<uint8_t> good = pngOf({{"IHDR", ihdr}, {"IDAT", zlibOf(rows)}, {"IEND", {}}});
    SDL_Surface* s = PngDecoder::decode(good.data(), good.size());
    ASSERT_NE(s, nullptr);
    // Sub adds the left pixel; Paeth of the first pixel takes the one above.
    EXPECT_EQ(words(s), (std::vector<uint32_t>{0xff0a141eu, 0xff0f1923u, 0xff0b1621u, 0xff101a24u}));
    SDL_FreeSurface(s);

    std::vector<uint8_t> badFilter = rows;
    // Byte 9 is the filter of the second row, after the 9 bytes of the first. PNG defines filters
    // 0 to 4, so 7 has no meaning.
    badFilter[9] = 7;
    std::vector<uint8_t> split = zlibOf(rows);
    // The compressed stream is split after 5 bytes, so neither part can be unpacked alone; the
    // decoder has to treat consecutive image data chunks as one stream.
    const std::vector<uint8_t> head(split.begin(), split.begin() + 5), tail(split.begin() + 5, split.end());
    std::vector<uint8_t> cut = good;
    // The closing chunk takes 12 bytes, so cutting 20 also removes the checksum of the image data
    // and the last 4 bytes of the data itself.
    cut.resize(good.size() - 20);
    std::vector<uint8_t> longChunk = good;
    // The signature takes 8 bytes and the header chunk 25 (length, type, 13 bytes of body,
    // checksum). The next 4 bytes are the length of the image data, and offset 3 is its lowest
    // byte.
    longChunk[8 + 25 + 3] = 0xff;  // the IDAT claims more bytes than the file has
    std::vector<uint8_t> flipped = good;
    // The further 8 bytes skip the chunk's length and type, so this hits the seventh byte of the
    // stream. The chunk checksum is left as it was and no longer matches either.
    flipped[8 + 25 + 8 + 6] ^= 0x55;  // inside the compressed data
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decodes;
    } cases[] = {
        {"image data in two chunks", pngOf({{"IHDR", ihdr}, {"IDAT", head}, {"IDAT", tail}, {"IEND", {}}}), true},
        {"an unknown filter", pngOf({{"IHDR", ihdr}, {"IDAT", zlibOf(badFilter)}, {"IEND", {}}}), false},
        {"too few rows", pngOf({{"IHDR", ihdr}, {"IDAT", zlibOf({rows.begin(), rows.begin() + 9})}, {"IEND", {}}}), false},
        {"no image data", pngOf({{"IHDR", ihdr}, {"IEND", {}}}), false},
        {"cut short", cut, false},
        {"a chunk longer than the file", longChunk, false},
        {"damaged compressed data", flipped, false},
    };
    for (const auto& c : cases) {
        SDL_Surface* d = PngDecoder::decode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d != nullptr, c.decodes) << c.what;
        // The last pixel depends on its left and upper neighbours, so it comes out right only if
        // everything before it did.
        if (d && c.decodes) EXPECT_EQ(words(d)[3], 0xff101a24u) << c.what;
        // SDL ignores a null surface here, so refused pictures need no separate branch.
        SDL_FreeSurface(d);
    }
}

// Pixels are held in memory only until the renderer has its copy, provided they can be read again
// from the file. The cache owns the texture, so the plain pointer stays valid while renderers come
// and go.
TEST_F(FilesTest, AFileTextureDropsItsPixelsOnceUploadedAndReloadsThemFromTheFile) {
    png("sheet.png", 16, 8, 0xff3366ccu);
    Texture2D* t = TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->hasDecodedPixels());
    {
        auto r = OffscreenRenderer::create(32, 32);
        ASSERT_TRUE(r);
        // Asking for the renderer's texture performs the upload, and that is the moment the
        // decoded pixels are let go.
        ASSERT_TRUE(t->textureFor(r->sdl()));
        EXPECT_FALSE(t->hasDecodedPixels());
        EXPECT_TRUE(t->isUploadedTo(r->sdl()));
    }  // a lost renderer: its upload goes with it
    // Asked for, the pixels come back from the file; a new renderer uploads them again.
    ASSERT_TRUE(t->getSurface());
    EXPECT_EQ(static_cast<uint32_t*>(t->getSurface()->pixels)[0], 0xff3366ccu);
    auto r2 = OffscreenRenderer::create(32, 32);
    ASSERT_TRUE(r2);
    EXPECT_TRUE(t->textureFor(r2->sdl()));

    // A texture made in memory has no file to come back from: it keeps its pixels.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    Ptr<Texture2D> made = Texture2D::createWithSurface(s);
    ASSERT_TRUE(made && made->textureFor(r2->sdl()));
    EXPECT_TRUE(made->hasDecodedPixels());
}

TEST_F(FilesTest, SheetsUploadAheadInBandsAndDrawTheSamePicture) {
    png("tall.png", 8, 300, 0xff20c040u);
    Texture2D* t = TextureCache::getInstance()->addImage("tall.png");
    ASSERT_TRUE(t);
    Director* d = Director::getInstance();
    // At scale 1 a design unit is a pixel. The change outlives this test, but the fixture sets 2
    // again before the next one.
    d->setContentScaleFactor(1);
    auto r = OffscreenRenderer::create(40, 320);
    ASSERT_TRUE(r);
    // The budget is in bytes: 8 pixels of 4 bytes over 100 rows make 3200. The 300 rows therefore
    // take three calls, and only the third reports that the sheet is complete.
    const size_t band = 8 * 4 * 100;  // 100 rows
    EXPECT_FALSE(r->uploadAhead(t, band));
    EXPECT_FALSE(r->uploadAhead(t, band));
    // The pixels must stay until the last band is sent, as the remaining rows are still read from
    // them, and the texture does not count as uploaded before then.
    EXPECT_TRUE(t->hasDecodedPixels());
    EXPECT_FALSE(t->isUploadedTo(r->sdl()));
    EXPECT_TRUE(r->uploadAhead(t, band));
    EXPECT_TRUE(t->isUploadedTo(r->sdl()));
    EXPECT_FALSE(t->hasDecodedPixels());
    // Every band arrived: the last row is there as well as the first.
    r->setDesignToFrame(AffineTransform());
    r->beginFrame({0, 0, 0, 255});
    TexQuad q;
    q.texture = t;
    q.local = Rect(0, 0, 8, 300);
    q.src = Rect(0, 0, 8, 300);
    q.color = {255, 255, 255, 255};
    r->drawQuad(AffineTransform(), q);
    r->endFrame();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
    // The quad starts at the bottom of a frame 320 high, so its 300 rows fill frame rows 20 to
    // 319. The background is black, so a row that never arrived would not show the sheet's colour.
    EXPECT_EQ(px[static_cast<size_t>(h - 1) * w + 2] & 0xffffff, 0x20c040u);  // bottom row of the frame: image row 299
    EXPECT_EQ(px[static_cast<size_t>(h - 300) * w + 2] & 0xffffff, 0x20c040u);  // image row 0
}

TEST_F(FilesTest, AtlasFramesKnowWhetherTheyAreOpaque) {
    // Left half opaque, right half see-through.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0x80ffffffu);
    SDL_Rect left{0, 0, 8, 8};
    SDL_FillRect(s, &left, 0xff102030u);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "atlas.png").string().c_str()), 0);
    SDL_FreeSurface(s);
    // The extra text goes inside the frame's own dictionary, which lets one frame carry an opaque
    // flag and another go without.
    auto frame = [](const char* name, const char* rect, const char* extra) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{8,8}</string>" + extra + "</dict>";
    };
    write("atlas.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                             frame("solid", "{{0,0},{8,8}}", "") + frame("glass", "{{8,0},{8,8}}", "") +
                             frame("said-opaque", "{{0,0},{8,8}}", "<key>opaque</key><true/>") +
                             frame("said-not", "{{0,0},{8,8}}", "<key>opaque</key><false/>") +
                             "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>");
    SpriteFrameCache* fc = SpriteFrameCache::getInstance();
    ASSERT_TRUE(fc->addSpriteFramesWithFile("atlas.plist", "atlas.png"));
    ASSERT_TRUE(fc->getSpriteFrameByName("solid") && fc->getSpriteFrameByName("glass"));
    EXPECT_TRUE(fc->getSpriteFrameByName("solid")->isOpaque());  // looked at: no flag in the file
    EXPECT_FALSE(fc->getSpriteFrameByName("glass")->isOpaque());
    EXPECT_TRUE(fc->getSpriteFrameByName("said-opaque")->isOpaque());  // the atlas's word
    // This frame covers the same solid pixels as the first one, so a false answer shows that the
    // flag in the file wins over what the picture holds.
    EXPECT_FALSE(fc->getSpriteFrameByName("said-not")->isOpaque());
}

}  // namespace

// frame_scale_test.cpp: art resampled once to the frame's scale: the filter (area average on
// premultiplied colour), textures keeping their own pixel size for layout, and atlas frames
// drawn pixel for pixel without a neighbour bleeding in, wherever they land.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Resample.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

SDL_Surface* surface(int w, int h, const std::vector<uint32_t>& px) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* p = static_cast<uint32_t*>(s->pixels);
    int i = 0;
    for (uint32_t v : px) p[i++] = v;
    if (px.size() == 1)
        for (; i < w * h; ++i) p[i] = px[0];
    return s;
}

uint32_t pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

struct ResampleCase {
    const char* what;
    int w, h;
    std::vector<uint32_t> in;
    int outW, outH;
    uint32_t want;  // every output pixel
    int tolerance;
};

class ResampleTest : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(ResampleTest, AveragesCoveredAreaOnPremultipliedColour) {
    const ResampleCase& c = GetParam();
    SDL_Surface* in = surface(c.w, c.h, c.in);
    SDL_Surface* out = resampleArea(in, c.outW, c.outH);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->w, c.outW);
    EXPECT_EQ(out->h, c.outH);
    for (int y = 0; y < out->h; ++y)
        for (int x = 0; x < out->w; ++x)
            EXPECT_LE(rt::maxDiff(pixel(out, x, y), c.want), c.tolerance)
                << c.what << " at " << x << "," << y << ": " << std::hex << pixel(out, x, y);
    SDL_FreeSurface(out);
    SDL_FreeSurface(in);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResampleTest,
    ::testing::Values(
        // A flat area keeps its exact value at any scale (no drift, opaque stays opaque).
        ResampleCase{"flat 0.8", 10, 10, {0xff3a7bc4u}, 8, 8, 0xff3a7bc4u, 0},
        ResampleCase{"flat 0.96", 25, 25, {0xff3a7bc4u}, 24, 24, 0xff3a7bc4u, 0},
        ResampleCase{"flat 1.6", 5, 5, {0x80204060u}, 8, 8, 0x80204060u, 1},
        // Halving stripes gives their mean, not one of them.
        ResampleCase{"stripes", 4, 1, {0xff000000u, 0xffffffffu, 0xff000000u, 0xffffffffu}, 2, 1, 0xff808080u, 1},
        // A transparent pixel lends no colour: half cover of opaque blue is half-transparent blue.
        ResampleCase{"transparent red beside blue", 2, 1, {0x00ff0000u, 0xff0000ffu}, 1, 1, 0x800000ffu, 1}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Resample, RefusesWhatItCannotRead) {
    EXPECT_EQ(resampleArea(nullptr, 4, 4), nullptr);
    SDL_Surface* in = surface(4, 4, {0xffffffffu});
    EXPECT_EQ(resampleArea(in, 0, 4), nullptr);
    SDL_FreeSurface(in);
    EXPECT_EQ(resampledLength(88, 0.8f), 70);
    EXPECT_EQ(resampledLength(1, 0.1f), 1);
}

// An atlas written to a folder, loaded by the game's path: frame 640 px over 640 design units
// with art at content scale 1.25, so the sheet is kept at 0.8.
class FrameScaleTest : public rt::RenderTest {
protected:
    void SetUp() override {
        setFrame(640, 400, 640, 400, 1.25f);
        dir = fs::path(::testing::TempDir()) / ("frame-scale-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        FileUtils::getInstance()->setResourceRoot(dir.string());
        FileUtils::getInstance()->setSearchPaths({});
        writeAtlas();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        fs::remove_all(dir);
        rt::RenderTest::TearDown();
    }
    // Two 88 px frames two pixels apart, each edge extruded by 2 as our packer does: an opaque
    // red tile and, right beside it, an opaque green one.
    void writeAtlas() {
        const int pad = 2, side = 88, w = 2 * (side + 2 * pad), h = side + 2 * pad;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect red{0, 0, side + 2 * pad, h}, green{side + 2 * pad, 0, side + 2 * pad, h};
        SDL_FillRect(s, &red, 0xffe02020u);
        SDL_FillRect(s, &green, 0xff20e020u);
        ASSERT_EQ(IMG_SavePNG(s, (dir / "sheet.png").c_str()), 0);
        SDL_FreeSurface(s);
        auto frame = [&](const char* name, int x) {
            return std::string("<key>") + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
                   "," + std::to_string(pad) + "},{88,88}}</string><key>offset</key><string>{0,0}</string>"
                   "<key>opaque</key><true/><key>rotated</key><false/><key>sourceSize</key><string>{88,88}</string></dict>";
        };
        std::ofstream(dir / "sheet.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" << frame("red.png", pad)
            << frame("green.png", side + 3 * pad)
            << "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    }
    fs::path dir;
};

TEST_F(FrameScaleTest, TheSheetIsKeptAtTheFrameScaleAndKeepsItsOwnSizeForLayout) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    Texture2D* t = TextureCache::getInstance()->getTextureForKey("sheet.png");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isResampled());
    EXPECT_EQ(t->getPixelsWide(), 184);
    EXPECT_EQ(t->getStoredWidth(), 147);  // 184 * 0.8, rounded
    EXPECT_EQ(t->getStoredHeight(), 74);
    auto s = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->getContentSize().width, 88 / 1.25f);

    // Uploaded, the pixels go; asked for, they come back from the file at the stored size.
    ASSERT_TRUE(t->textureFor(renderer->sdl()));
    EXPECT_FALSE(t->hasDecodedPixels());
    SDL_Surface* again = t->getSurface();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->w, 147);
    EXPECT_EQ(pixel(again, 20, 20), 0xffe02020u);

    // Off, a new load keeps the file's pixels.
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->setResampleToFrame(false);
    Texture2D* own = TextureCache::getInstance()->addImage("sheet.png");
    TextureCache::getInstance()->setResampleToFrame(true);
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->isResampled());
}

TEST_F(FrameScaleTest, FramesAreCopiedPixelForPixelWithoutTheirNeighbourWhereverTheyLand) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 0, 255}).get(), -1);
    // Every fraction of a pixel a position can have.
    std::vector<Rect> boxes;
    for (int i = 0; i < 8; ++i) {
        auto s = Sprite::createWithSpriteFrameName("red.png");
        s->setAnchorPoint(Vec2(0, 0));
        Vec2 p(10 + i * 77.13f, 20 + i * 37.37f);
        s->setPosition(p);
        scene->addChild(s.get());
        boxes.push_back(Rect(p.x, p.y, 70.4f, 70.4f));
    }
    std::vector<SdlCall> calls;
    renderer->setCallLog(&calls);
    rt::Picture pic = frame(scene.get());
    renderer->setCallLog(nullptr);
    int copies = 0;
    for (const SdlCall& c : calls) {
        if (c.kind != SdlCall::Kind::Copy) continue;
        ++copies;
        EXPECT_EQ(c.src.w, c.dst.w);
        EXPECT_EQ(c.src.h, c.dst.h);
        EXPECT_EQ(c.blend, SDL_BLENDMODE_NONE);  // opaque frames are not blended
    }
    EXPECT_EQ(copies, 8);
    // Inside each box only red: not a pixel of the green frame beside it in the sheet.
    for (const Rect& b : boxes)
        for (int y = static_cast<int>(b.getMinY()); y < static_cast<int>(b.getMaxY()); ++y)
            for (int x = static_cast<int>(b.getMinX()); x < static_cast<int>(b.getMaxX()); ++x) {
                uint32_t p = pic.atUp(x, y);
                ASSERT_LT(rt::channel(p, 8), 0x40) << x << "," << y << std::hex << " " << p;
            }
    // Each box is filled: no seam of the black behind.
    for (const Rect& b : boxes) {
        int x = static_cast<int>(b.getMinX() + 35), y = static_cast<int>(b.getMinY() + 1);
        EXPECT_EQ(rt::rgb(pic.atUp(x, y)), 0xe02020u);
        EXPECT_EQ(rt::rgb(pic.atUp(static_cast<int>(b.getMaxX()) - 1, y + 30)), 0xe02020u);
    }
}

// A large sheet goes up in bands of a few megabytes, cut only between its frames; what is drawn
// from it is the same as from the sheet in one piece, frames and a region across a cut alike.
class BandTest : public rt::RenderTest {
protected:
    void SetUp() override { setFrame(1024, 1024, 1024, 1024, 1); }
    static SDL_Surface* sheet() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 4096, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<uint32_t*>(s->pixels);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) px[y * s->w + x] = 0xff000000u | uint32_t(x * 7 & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255);
        return s;
    }
    // Frames of 300 rows on shelves 310 rows apart, so most row numbers lie inside one.
    static std::vector<Rect> frames() {
        std::vector<Rect> f;
        for (int y = 2; y + 300 <= 4096; y += 310)
            for (int x = 2; x + 240 <= 1024; x += 250) f.push_back(Rect(float(x), float(y), 240, 300));
        return f;
    }
    rt::Picture draw(Texture2D* t, const Rect& region) {
        auto scene = Scene::create();
        auto sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(t, region).get());
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(10, 10);
        scene->addChild(sprite.get());
        return frame(scene.get());
    }
};

TEST_F(BandTest, ALargeSheetIsCutBetweenItsFramesAndDrawsTheSame) {
    SDL_Surface* a = sheet();
    SDL_Surface* b = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
    Ptr<Texture2D> banded = Texture2D::createWithSurface(a), whole = Texture2D::createWithSurface(b);
    banded->setRegions(frames());
    ASSERT_GT(banded->bandCount(), 2);
    EXPECT_EQ(whole->bandCount(), 1);
    for (int k = 1; k < banded->bandCount(); ++k) {
        const int cut = banded->bandTop(k);
        for (const Rect& f : frames()) EXPECT_FALSE(cut > f.getMinY() - 1 && cut < f.getMaxY() + 1) << cut;
        EXPECT_LE(size_t(banded->bandTop(k) - banded->bandTop(k - 1)) * 1024 * 4, size_t(5) << 20);
    }
    // Uploaded a slice at a time, like the splash does.
    while (!renderer->uploadAhead(banded.get(), size_t(2) << 20)) {
    }
    std::vector<Rect> regions = frames();
    regions.push_back(Rect(300, float(banded->bandTop(1)) - 150, 400, 300));  // across a cut
    for (const Rect& r : {regions[0], regions[13], regions.back()}) {
        rt::Picture got = draw(banded.get(), r), want = draw(whole.get(), r);
        ASSERT_EQ(got.px, want.px) << r.origin.y;
    }
}

}  // namespace

// The compositor against SDL's software renderer: the same copies and fills must give the very
// same pixels, first call by call on random pixels (every run of transparent, opaque and
// partial alpha, odd widths, both vector widths), then whole op lists through the offscreen
// renderer against the SDL calls it logged, replayed raw.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SoftBlit.h"
#include "engine/render/SoftTriangles.h"
#include "engine/render/Texture2D.h"

namespace {

using namespace eng;

// Pixels whose alpha comes in runs: transparent, opaque and partial, so whole vectors of each
// and mixed ones all occur.
std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> px(n);
    size_t i = 0;
    while (i < n) {
        const size_t run = 1 + rng() % 23;
        const int kind = static_cast<int>(rng() % 4);
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? rng() % 256 : 1 + rng() % 254;
            px[i] = a << 24 | (rng() & 0xffffff);
        }
    }
    return px;
}

// A software renderer on a surface of ours: SDL's reference pixels.
struct SdlFrame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SdlFrame(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SdlFrame() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void set(const std::vector<uint32_t>& px) {
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(row(y), &px[static_cast<size_t>(y) * surface->w], static_cast<size_t>(surface->w) * 4);
    }
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch); }
    std::vector<uint32_t> get() {
        SDL_RenderFlush(renderer);
        std::vector<uint32_t> px(static_cast<size_t>(surface->w) * surface->h);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&px[static_cast<size_t>(y) * surface->w], row(y), static_cast<size_t>(surface->w) * 4);
        return px;
    }
};

size_t firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return i;
    return a.size();
}

struct Level {
    const char* name;
    bool sse2Only;
};

class SoftBlitTest : public ::testing::TestWithParam<Level> {
protected:
    void SetUp() override { softblit::limitToSse2(GetParam().sse2Only); }
    void TearDown() override { softblit::limitToSse2(false); }
};

// Each call on a region of a frame (odd sizes, the frame's edges), SDL's and ours.
TEST_P(SoftBlitTest, CopiesAndFillsGiveSdlsPixels) {
    struct Case {
        int w, h;  // the region
        int x, y;  // where it lies in a 67 x 41 frame
    };
    const Case cases[] = {{1, 1, 0, 0}, {3, 5, 64, 36}, {4, 4, 10, 10}, {7, 9, 60, 0},   {8, 8, 0, 33},
                          {9, 3, 2, 2}, {17, 11, 50, 30}, {31, 7, 1, 17}, {67, 41, 0, 0}, {64, 40, 3, 1}};
    std::mt19937 rng(11);
    const int W = 67, H = 41;
    SdlFrame sdl(W, H);
    ASSERT_TRUE(sdl.renderer);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y);
        const std::vector<uint32_t> base = randomPixels(rng, static_cast<size_t>(W) * H);
        const std::vector<uint32_t> src = randomPixels(rng, static_cast<size_t>(c.w) * c.h);
        SDL_Texture* t = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, c.w, c.h);
        ASSERT_TRUE(t);
        SDL_UpdateTexture(t, nullptr, src.data(), c.w * 4);
        const SDL_Rect dst{c.x, c.y, c.w, c.h};
        auto at = [&](std::vector<uint32_t>& px) { return &px[static_cast<size_t>(c.y) * W + c.x]; };
        for (SDL_BlendMode mode : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND}) {
            sdl.set(base);
            SDL_SetTextureBlendMode(t, mode);
            SDL_RenderCopy(sdl.renderer, t, nullptr, &dst);
            std::vector<uint32_t> ours = base;
            if (mode == SDL_BLENDMODE_NONE) softblit::copyOpaque(at(ours), W * 4, src.data(), c.w * 4, c.w, c.h);
            else softblit::copyBlend(at(ours), W * 4, src.data(), c.w * 4, c.w, c.h);
            const std::vector<uint32_t> theirs = sdl.get();
            const size_t i = firstDifference(theirs, ours);
            ASSERT_EQ(i, theirs.size()) << "copy, blend " << mode << ": pixel " << i << " SDL " << std::hex << theirs[i]
                                        << " ours " << ours[i] << " over " << base[i];
        }
        SDL_DestroyTexture(t);
        // Fills of every kind of alpha, plain and blended.
        for (uint8_t a : {0, 1, 77, 128, 254, 255}) {
            const uint8_t r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()), b = static_cast<uint8_t>(rng());
            for (SDL_BlendMode mode : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND}) {
                sdl.set(base);
                SDL_SetRenderDrawBlendMode(sdl.renderer, mode);
                SDL_SetRenderDrawColor(sdl.renderer, r, g, b, a);
                SDL_RenderFillRect(sdl.renderer, &dst);
                std::vector<uint32_t> ours = base;
                if (mode == SDL_BLENDMODE_NONE)
                    softblit::fillOpaque(at(ours), W * 4, c.w, c.h, uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
                else softblit::fillBlend(at(ours), W * 4, c.w, c.h, r, g, b, a);
                const std::vector<uint32_t> theirs = sdl.get();
                const size_t i = firstDifference(theirs, ours);
                ASSERT_EQ(i, theirs.size()) << "fill alpha " << int(a) << ", blend " << mode << ": pixel " << i << " SDL "
                                            << std::hex << theirs[i] << " ours " << ours[i] << " over " << base[i];
            }
        }
    }
}

// Every source alpha over every frame value of a channel, in one blended copy, and every fill
// alpha and colour over every frame value: the arithmetic itself, not only sampled.
TEST_P(SoftBlitTest, BlendArithmeticMatchesSdlForEveryValue) {
    const int W = 256, H = 256;
    SdlFrame sdl(W, H);
    ASSERT_TRUE(sdl.renderer);
    SDL_Texture* t = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H);
    ASSERT_TRUE(t);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    for (uint32_t s = 0; s < 256; s += 51) {
        // Row: source alpha; column: the frame's value (each channel and its alpha).
        std::vector<uint32_t> src(W * H), base(W * H);
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t d = 0; d < 256; ++d) {
                src[a * W + d] = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0xa5);
                base[a * W + d] = (255 - d) << 24 | d << 16 | (d ^ 0x3c) << 8 | (d * 7 & 255);
            }
        SDL_UpdateTexture(t, nullptr, src.data(), W * 4);
        sdl.set(base);
        SDL_RenderCopy(sdl.renderer, t, nullptr, nullptr);
        std::vector<uint32_t> ours = base;
        softblit::copyBlend(ours.data(), W * 4, src.data(), W * 4, W, H);
        std::vector<uint32_t> scalar = base;
        softblit::copyBlendScalar(scalar.data(), W * 4, src.data(), W * 4, W, H);
        const std::vector<uint32_t> theirs = sdl.get();
        ASSERT_EQ(firstDifference(theirs, ours), theirs.size()) << "source value " << s;
        ASSERT_EQ(firstDifference(theirs, scalar), theirs.size()) << "source value " << s;
    }
    SDL_DestroyTexture(t);
    // Fills: row = the fill's alpha; each row over the 256 frame values, colour c.
    for (uint32_t c = 0; c < 256; c += 15) {
        std::vector<uint32_t> base(W * H);
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t d = 0; d < 256; ++d) base[a * W + d] = d << 24 | (255 - d) << 16 | d << 8 | (d ^ 0x5a);
        sdl.set(base);
        std::vector<uint32_t> ours = base;
        SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
        for (int a = 0; a < 256; ++a) {
            SDL_SetRenderDrawColor(sdl.renderer, c, 255 - c, c ^ 0x33, a);
            const SDL_Rect row{0, a, W, 1};
            SDL_RenderFillRect(sdl.renderer, &row);
            softblit::fillBlend(&ours[static_cast<size_t>(a) * W], W * 4, W, 1, c, 255 - c, c ^ 0x33, a);
        }
        const std::vector<uint32_t> theirs = sdl.get();
        ASSERT_EQ(firstDifference(theirs, ours), theirs.size()) << "fill colour " << c;
    }
}

// Bakes: parts of a texture scaled up and down (and 1:1), tinted and faded, unblended.
TEST_P(SoftBlitTest, ScaledModulatedCopiesGiveSdlsPixels) {
    SdlFrame sdl(8, 8);
    ASSERT_TRUE(sdl.renderer);
    std::mt19937 rng(9);
    const int TW = 150, TH = 110, maxOut = 320;
    const std::vector<uint32_t> src = randomPixels(rng, static_cast<size_t>(TW) * TH);
    SDL_Texture* t = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, TW, TH);
    SDL_Texture* into = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, maxOut, maxOut);
    ASSERT_TRUE(t && into);
    SDL_UpdateTexture(t, nullptr, src.data(), TW * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    std::vector<uint32_t> theirs, ours;
    for (int i = 0; i < 300; ++i) {
        const SDL_Rect part{static_cast<int>(rng() % 60), static_cast<int>(rng() % 50), 1 + static_cast<int>(rng() % 90),
                            1 + static_cast<int>(rng() % 60)};
        const bool unit = i % 5 == 0;
        const int w = unit ? part.w : 1 + static_cast<int>(rng() % maxOut), h = unit ? part.h : 1 + static_cast<int>(rng() % maxOut);
        const int kind = i % 3;
        SDL_Color m{255, 255, 255, static_cast<uint8_t>(kind == 0 ? 255 : rng())};
        if (kind == 2) m = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), m.a};
        SDL_SetRenderTarget(sdl.renderer, into);
        SDL_SetTextureColorMod(t, m.r, m.g, m.b);
        SDL_SetTextureAlphaMod(t, m.a);
        const SDL_Rect dst{0, 0, w, h};
        SDL_RenderCopy(sdl.renderer, t, &part, &dst);
        theirs.assign(static_cast<size_t>(w) * h, 0);
        ASSERT_EQ(SDL_RenderReadPixels(sdl.renderer, &dst, SDL_PIXELFORMAT_ARGB8888, theirs.data(), w * 4), 0);
        ours.assign(theirs.size(), 0);
        softblit::scaleModulated(ours.data(), w * 4, w, h, &src[static_cast<size_t>(part.y) * TW + part.x], TW * 4, part.w,
                                 part.h, m.r, m.g, m.b, m.a);
        const size_t at = firstDifference(theirs, ours);
        ASSERT_EQ(at, theirs.size()) << part.w << "x" << part.h << " to " << w << "x" << h << " colour " << int(m.r) << ","
                                     << int(m.g) << "," << int(m.b) << "," << int(m.a) << ": pixel " << at;
    }
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_DestroyTexture(into);
    SDL_DestroyTexture(t);
}

// A part of a scaled, tinted copy put onto a frame gives that part of the whole copy put on
// it, for columns read 1:1 (a bake of the size alone, tinted on the frame) and scaled ones.
TEST_P(SoftBlitTest, PartsOfAScaledCopyOntoTheFrameGiveThePixelsOfTheWhole) {
    std::mt19937 rng(21);
    struct Case {
        const char* name;
        int srcW, srcH, fullW, fullH;
    };
    const Case cases[] = {
        {"1:1 columns and rows", 152, 162, 152, 162},
        {"1:1 columns, rows scaled", 90, 40, 90, 77},
        {"shrunk", 168, 179, 152, 162},
        {"grown", 33, 21, 101, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> src = randomPixels(rng, static_cast<size_t>(c.srcW) * c.srcH);
        const std::vector<uint32_t> frame = randomPixels(rng, static_cast<size_t>(c.fullW) * c.fullH);
        for (int round = 0; round < 20; ++round) {
            const uint8_t r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()), b = static_cast<uint8_t>(rng());
            const uint8_t a = round % 4 == 0 ? 255 : static_cast<uint8_t>(rng());
            const bool blend = round % 3 != 0;
            // The whole picture, then put on the frame.
            std::vector<uint32_t> whole(frame.size());
            softblit::scaleModulated(whole.data(), c.fullW * 4, c.fullW, c.fullH, src.data(), c.srcW * 4, c.srcW, c.srcH, r, g, b, a);
            std::vector<uint32_t> want = frame;
            if (blend) softblit::copyBlendScalar(want.data(), c.fullW * 4, whole.data(), c.fullW * 4, c.fullW, c.fullH);
            else want = whole;
            // Four parts of it, straight onto the frame.
            std::vector<uint32_t> got = frame;
            const int cx = 1 + static_cast<int>(rng() % static_cast<unsigned>(c.fullW - 1));
            const int cy = 1 + static_cast<int>(rng() % static_cast<unsigned>(c.fullH - 1));
            const SDL_Rect parts[] = {{0, 0, cx, cy}, {cx, 0, c.fullW - cx, cy}, {0, cy, cx, c.fullH - cy}, {cx, cy, c.fullW - cx, c.fullH - cy}};
            for (const SDL_Rect& part : parts)
                softblit::scaleModulatedOnto(&got[static_cast<size_t>(part.y) * c.fullW + part.x], c.fullW * 4, c.fullW, c.fullH,
                                             part.x, part.y, part.w, part.h, src.data(), c.srcW * 4, c.srcW, c.srcH, r, g, b, a, blend);
            const size_t at = firstDifference(want, got);
            ASSERT_EQ(at, want.size()) << "round " << round << ", pixel " << at % c.fullW << "," << at / c.fullW;
        }
    }
}

// Textured triangles, SDL's (drawn unblended on its software renderer, as the compositor has
// them drawn before it blends them) and ours, over a table of textures and shapes.
TEST(SoftTrianglesTest, TexturedTrianglesGiveSdlsPixels) {
    struct Case {
        const char* name;
        int texW, texH;
        float spread;  // how far corners reach, in frame pixels
        bool wholePixels, quads, clipped;
    } cases[] = {
        {"small texture, small triangles", 23, 17, 60, false, false, false},
        {"whole-pixel corners", 23, 17, 80, true, false, true},
        {"one texel wide", 1, 9, 40, false, false, false},
        {"an atlas tile, turned quads", 363, 439, 700, false, true, true},
        {"large triangles over the frame's edges", 64, 48, 1400, false, false, false},
    };
    const int W = 257, H = 199;
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlFrame frame(W, H);
        ASSERT_TRUE(frame.renderer);
        SDL_Texture* t = SDL_CreateTexture(frame.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, c.texW, c.texH);
        ASSERT_TRUE(t);
        const std::vector<uint32_t> texels = randomPixels(rng, static_cast<size_t>(c.texW) * c.texH);
        SDL_UpdateTexture(t, nullptr, texels.data(), c.texW * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        auto coord = [&](float centre) {
            float f = centre + (static_cast<float>(rng() % 10001) / 10000.0f - 0.5f) * c.spread;
            return c.wholePixels ? std::floor(f) : f;
        };
        auto unit = [&] { return static_cast<float>(rng() % 1001) / 1000.0f; };
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            std::vector<SDL_Vertex> v;
            std::vector<int> idx;
            if (c.quads) {
                // A sprite turned about its centre: the part of the texture it shows, mirrored or not.
                const float cx = coord(W / 2.0f), cy = coord(H / 2.0f), a = unit() * 6.2832f;
                const float hw = 20 + unit() * 180, hh = 20 + unit() * 200;
                float u0 = unit() * 0.5f, u1 = 0.5f + unit() * 0.5f, v0 = unit() * 0.5f, v1 = 0.5f + unit() * 0.5f;
                if (rng() % 4 == 0) std::swap(u0, u1);
                const float px[4] = {-hw, hw, -hw, hw}, py[4] = {-hh, -hh, hh, hh};
                const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
                for (int k = 0; k < 4; ++k)
                    v.push_back({{cx + px[k] * std::cos(a) - py[k] * std::sin(a), cy + px[k] * std::sin(a) + py[k] * std::cos(a)},
                                 {255, 255, 255, 255}, {us[k], vs[k]}});
                idx = {0, 1, 2, 2, 1, 3};
            } else {
                for (int k = 0; k < 3; ++k) v.push_back({{coord(W / 2.0f), coord(H / 2.0f)}, {255, 255, 255, 255}, {unit(), unit()}});
                idx = {0, 1, 2};
            }
            SDL_Rect clip{static_cast<int>(rng() % (W / 2)), static_cast<int>(rng() % (H / 2)), 1 + static_cast<int>(rng() % W),
                          1 + static_cast<int>(rng() % H)};
            softtri::Area within{0, 0, W, H};
            if (c.clipped && round % 2) {
                SDL_Rect all{0, 0, W, H};
                SDL_IntersectRect(&clip, &all, &clip);
                within = {clip.x, clip.y, clip.w, clip.h};
            }
            frame.set(std::vector<uint32_t>(static_cast<size_t>(W) * H, 0));
            SDL_RenderSetClipRect(frame.renderer, within.w == W && within.h == H ? nullptr : &clip);
            SDL_RenderGeometry(frame.renderer, t, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
            const std::vector<uint32_t> theirs = frame.get();

            std::vector<softtri::Corner> corners;
            for (const SDL_Vertex& x : v) corners.push_back({x.position.x, x.position.y, x.tex_coord.x, x.tex_coord.y});
            std::vector<uint32_t> part(static_cast<size_t>(within.w) * within.h, 0);
            softtri::drawTextured({texels.data(), c.texW * 4, c.texW, c.texH}, corners.data(), idx.data(),
                                  static_cast<int>(idx.size()), within, part.data());
            std::vector<uint32_t> ours(static_cast<size_t>(W) * H, 0);
            for (int y = 0; y < within.h; ++y)
                std::memcpy(&ours[static_cast<size_t>(y + within.y) * W + within.x], &part[static_cast<size_t>(y) * within.w],
                            static_cast<size_t>(within.w) * 4);
            const size_t i = firstDifference(theirs, ours);
            ASSERT_EQ(i, theirs.size()) << "pixel " << i % W << "," << i / W << " SDL " << std::hex << theirs[i] << " ours " << ours[i];
        }
        SDL_DestroyTexture(t);
    }
}

// Which triangles may be blended run by run straight onto the frame (no pixel covered twice),
// and which are too large to be drawn here at all.
TEST(SoftTrianglesTest, TellsTurnedSpritesAndOverlapsAndGiantsApart) {
    struct Case {
        const char* name;
        std::vector<softtri::Corner> corners;
        std::vector<int> idx;
        bool once, drawable;
    } cases[] = {
        {"one triangle", {{0, 0}, {10, 0}, {0, 10}}, {0, 1, 2}, true, true},
        {"a turned sprite", {{5, 0}, {15, 5}, {0, 10}, {10, 15}}, {0, 1, 2, 2, 1, 3}, true, true},
        {"a skewed sprite, wound the other way", {{0, 0}, {20, 2}, {4, 10}, {24, 12}}, {0, 2, 1, 1, 2, 3}, true, true},
        {"two triangles on the same side of their edge", {{0, 0}, {10, 0}, {0, 10}, {2, 2}}, {0, 1, 2, 1, 2, 3}, false, true},
        {"two triangles sharing one corner", {{0, 0}, {10, 0}, {0, 10}, {20, 20}, {30, 0}}, {0, 1, 2, 1, 3, 4}, false, true},
        {"a mesh of three", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {0, 1, 2, 2, 1, 3, 0, 1, 3}, false, true},
        {"a triangle 20000 pixels across", {{-10000, 0}, {10000, 0}, {0, 50}}, {0, 1, 2}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(softtri::coversEachPixelOnce(c.corners.data(), c.idx.data(), static_cast<int>(c.idx.size())), c.once);
        EXPECT_EQ(softtri::drawable(c.corners.data(), c.idx.data(), static_cast<int>(c.idx.size())), c.drawable);
    }
}

// The same triangles drawn into any cut of the area give the pixels of the whole, so a frame
// drawn again in parts is the frame drawn whole.
TEST(SoftTrianglesTest, CutsOfTheAreaGiveThePixelsOfTheWhole) {
    std::mt19937 rng(3);
    const int W = 120, H = 90, TW = 31, TH = 29;
    const std::vector<uint32_t> texels = randomPixels(rng, TW * TH);
    const softtri::Corner corners[4] = {{10.3f, 5.7f, 0, 0}, {107.9f, 20.2f, 1, 0}, {3.1f, 80.6f, 0, 1}, {99.4f, 88.8f, 1, 1}};
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    std::vector<uint32_t> whole(W * H, 0);
    softtri::drawTextured({texels.data(), TW * 4, TW, TH}, corners, idx, 6, {0, 0, W, H}, whole.data());
    for (int round = 0; round < 50; ++round) {
        const softtri::Area cut{static_cast<int>(rng() % W), static_cast<int>(rng() % H), 1 + static_cast<int>(rng() % 60),
                                1 + static_cast<int>(rng() % 50)};
        std::vector<uint32_t> part(static_cast<size_t>(cut.w) * cut.h, 0);
        softtri::drawTextured({texels.data(), TW * 4, TW, TH}, corners, idx, 6, cut, part.data());
        for (int y = 0; y < cut.h; ++y)
            for (int x = 0; x < cut.w; ++x) {
                const bool inside = cut.x + x < W && cut.y + y < H;
                const uint32_t want = inside ? whole[static_cast<size_t>(cut.y + y) * W + cut.x + x] : 0u;
                ASSERT_EQ(part[static_cast<size_t>(y) * cut.w + x], want) << "cut " << round << " at " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, SoftBlitTest, ::testing::Values(Level{"widest", false}, Level{"sse2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offscreen renderer, whose copies, fills, bakes and one-colour triangles the compositor
// does, against the very SDL calls it logged, replayed raw on the same renderer.
class CompositorFrameTest : public rt::RenderTest {
protected:
    // The frame as drawn, then as SDL draws the logged calls over it.
    void expectReplayGivesSamePixels(const std::function<void()>& draw) {
        std::vector<SdlCall> calls;
        renderer->setCallLog(&calls);
        const uint64_t before = renderer->stats().softBlits;
        draw();
        renderer->setCallLog(nullptr);
        EXPECT_GT(renderer->stats().softBlits, before) << "the compositor drew nothing";
        rt::Picture ours = pixels();
        // Another picture first, so the replay has to make every pixel itself.
        SDL_SetRenderDrawBlendMode(renderer->sdl(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer->sdl(), 1, 2, 3, 4);
        SDL_RenderSetClipRect(renderer->sdl(), nullptr);
        SDL_RenderFillRect(renderer->sdl(), nullptr);
        replaySdlCalls(renderer->sdl(), calls);
        SDL_RenderSetClipRect(renderer->sdl(), nullptr);
        rt::Picture theirs = pixels();
        ASSERT_EQ(ours.px.size(), theirs.px.size());
        const size_t i = firstDifference(theirs.px, ours.px);
        ASSERT_EQ(i, theirs.px.size()) << "pixel " << i % ours.w << "," << i / ours.w << " SDL " << std::hex
                                       << theirs.px[i] << " ours " << ours.px[i];
    }
};

// Random sprites (opaque ones among them), tinted, faded, scaled and mirrored ones (baked, by
// SoftBlit or SDL), turned ones (tinted and faded too) and atlas frames stored turned, parts of
// textures, fills, scissors and places across the frame's edges, on an odd-sized frame.
TEST_F(CompositorFrameTest, RandomOpListsGiveTheirReplaysPixels) {
    const int W = 301, H = 203;
    setFrame(W, H, static_cast<float>(W), static_cast<float>(H));
    std::mt19937 rng(5);
    std::vector<Ptr<Texture2D>> textures;
    for (int i = 0; i < 6; ++i) {
        const int w = 1 + static_cast<int>(rng() % 120), h = 1 + static_cast<int>(rng() % 90);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s);
        std::vector<uint32_t> px = randomPixels(rng, static_cast<size_t>(w) * h);
        if (i == 0)
            for (uint32_t& p : px) p |= 0xff000000u;  // opaque: copied without blending
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &px[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4);
        textures.push_back(Texture2D::createWithSurface(s));
        ASSERT_TRUE(textures.back());
    }
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        expectReplayGivesSamePixels([&] {
            renderer->setDesignToFrame(AffineTransform());
            renderer->beginFrame({static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 255});
            for (int k = 0; k < 40; ++k) {
                const bool scissor = rng() % 4 == 0;
                if (scissor)
                    renderer->pushScissor(AffineTransform(), Rect(static_cast<float>(rng() % W) - 20, static_cast<float>(rng() % H) - 20,
                                                                  static_cast<float>(rng() % W), static_cast<float>(rng() % H)));
                TexQuad q;
                const int kind = static_cast<int>(rng() % 8);
                AffineTransform m;
                const float x = static_cast<float>(static_cast<int>(rng() % (W + 80)) - 40);
                const float y = static_cast<float>(static_cast<int>(rng() % (H + 80)) - 40);
                if (kind == 0) {
                    q.local = Rect(x, y, static_cast<float>(1 + rng() % 150), static_cast<float>(1 + rng() % 100));
                    q.color = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                               static_cast<uint8_t>(rng() % 2 ? 255 : rng() % 256)};
                } else {
                    Texture2D* t = textures[rng() % textures.size()].get();
                    const float tw = t->getContentSize().width, th = t->getContentSize().height;
                    q.texture = t;
                    q.src = Rect(0, 0, tw, th);
                    q.color = {255, 255, 255, 255};
                    if (kind == 4 || kind >= 6 || (kind == 5 && rng() % 2))  // tinted or faded: baked, or modulated triangles
                        q.color = {static_cast<uint8_t>(rng() % 2 ? 255 : 200), 255, 120, static_cast<uint8_t>(rng() % 2 ? 255 : rng() % 256)};
                    const float k2 = kind == 5 ? 0.3f + static_cast<float>(rng() % 220) / 100.0f : 1.0f;  // scaled: baked
                    q.flipX = kind == 5 && rng() % 4 == 0;  // mirrored: SDL's bake
                    q.local = Rect(x, y, tw * k2, th * k2);
                    if (kind >= 6 && tw >= 4 && th >= 4) {
                        // Part of the texture; turned in the frame, or stored turned.
                        q.src = Rect(1, 1, std::floor(tw / 2), std::floor(th / 2));
                        q.local = Rect(0, 0, q.src.size.width, q.src.size.height);
                        const float angle = kind == 6 ? static_cast<float>(rng() % 6283) / 1000.0f : 0.0f;
                        m = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), x, y};
                        q.rotated = kind == 7;
                    }
                }
                renderer->drawQuad(m, q);
                if (scissor) renderer->popScissor();
            }
            renderer->endFrame();
        });
        if (HasFatalFailure()) return;
    }
}

// A scaled sprite fading in at a size that stays (a tile flying in): its size is baked once and
// kept, each frame only tints it, and every frame has the pixels of SDL's scaled, faded copy.
TEST_F(CompositorFrameTest, AScaledSpriteFadingInKeepsItsSizeBakedAndGivesTheReplaysPixels) {
    const int W = 240, H = 200;
    setFrame(W, H, static_cast<float>(W), static_cast<float>(H));
    std::mt19937 rng(8);
    const int tw = 84, th = 90;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    const std::vector<uint32_t> px = randomPixels(rng, static_cast<size_t>(tw) * th);
    for (int y = 0; y < th; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &px[static_cast<size_t>(y) * tw], static_cast<size_t>(tw) * 4);
    Ptr<Texture2D> t = Texture2D::createWithSurface(s);
    ASSERT_TRUE(t);
    renderer->setDesignToFrame(AffineTransform());
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        expectReplayGivesSamePixels([&] {
            renderer->beginFrame({30, 60, 90, 255});
            for (int k = 0; k < 2; ++k) {
                TexQuad q;
                q.texture = t.get();
                q.src = Rect(0, 0, static_cast<float>(tw), static_cast<float>(th));
                q.local = Rect(10.0f + 110.0f * static_cast<float>(k) + static_cast<float>(f), 20.0f + 7.0f * static_cast<float>(f),
                               76, 81);
                q.color = {255, static_cast<uint8_t>(200 + k * 40), 255, static_cast<uint8_t>(30 + 40 * f)};
                renderer->drawQuad(AffineTransform(), q);
            }
            renderer->endFrame();
        });
        if (HasFatalFailure()) return;
        renderer->invalidateFrame();
    }
    // The size alone, once: the faded, tinted copies change every frame and are never kept.
    EXPECT_EQ(renderer->bakes().keptCount(), 1u);
}

// The test scene (labels, nine-slices, stencils with masks, a kept layer in later frames):
// frame after frame as the logged calls give it.
TEST_F(CompositorFrameTest, TheTestSceneGivesItsReplaysPixels) {
    renderer->setPartialRedrawEnabled(true);
    auto scene = RenderTestScene::create();
    ASSERT_TRUE(scene);
    Director* d = Director::getInstance();
    d->runWithScene(scene.get());
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        expectReplayGivesSamePixels([&] { d->mainLoop(1.0f / 60); });
        if (HasFatalFailure()) break;
        renderer->invalidateFrame();  // the replay's frame is whole again
    }
    d->reset();
}

}  // namespace

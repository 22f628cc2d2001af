// nodes_test.cpp: what the render nodes promise, checked on offscreen pixels: nine-slice
// corners, circular and inverted clips, wrapping labels, bars, sprites and gradients.
#include <algorithm>
#include <cmath>

#include "RenderFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTestScene.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

// Draws small node trees into a 320 x 320 frame and checks single pixels or the sizes the nodes
// report. The fixture registers the test textures and fonts first, then builds a scene with a
// black backdrop, so a pixel of 0 means that nothing was drawn there. A test adds its nodes, calls
// frame() and reads the picture, with at() counting rows from the top and atUp() from the bottom,
// as node positions do. Tests that loop over variants build a new scene for each, so that earlier
// nodes don't show.
class NodesTest : public rt::RenderTest {
protected:
    void SetUp() override {
        // One design unit = one pixel, so source pixels can be compared one to one.
        setFrame(320, 320, 320, 320, 1);
        // The tests look textures, fonts and sprite frames up by name, so these must be registered
        // before any node is created.
        ASSERT_TRUE(RenderTestScene::registerResources());
        scene = Scene::create();
        // The low order keeps the backdrop beneath nodes that tests add later with the default
        // order.
        scene->addChild(LayerColor::create({0, 0, 0, 255}).get(), -100);
    }
    Ptr<Scene> scene;
};

// Nine-slice corners are the source's 16 x 16 corners at every size.
struct NineCase {
    float w, h;
};
class NineSliceTest : public NodesTest, public ::testing::WithParamInterface<NineCase> {};

TEST_P(NineSliceTest, CornersKeepTheirPixels) {
    auto nine = Scale9Sprite::create(RenderTestScene::kNineTexture);
    ASSERT_TRUE(nine);
    nine->setPreferredSize({GetParam().w, GetParam().h});
    nine->setAnchorPoint({0, 0});
    nine->setPosition(10, 10);
    scene->addChild(nine.get());
    rt::Picture pic = frame(scene.get());
    SDL_Surface* src = TextureCache::getInstance()->getTextureForKey(RenderTestScene::kNineTexture)->getSurface();
    auto srcAt = [src](int x, int y) {
        // The pitch is in bytes and may include padding, so a row is pitch / 4 pixels long, which
        // need not be the image width.
        return static_cast<uint32_t*>(src->pixels)[y * (src->pitch / 4) + x];
    };
    int W = static_cast<int>(GetParam().w), H = static_cast<int>(GetParam().h);
    // Corner origins in the picture (top-left origin) and in the source.
    struct Corner {
        // Rows count down while the node sits 10 units up from the bottom, so its top row is 320 -
        // 10 - H. At 120 x 40 the top corners start at row 270 and the right ones at column 10 +
        // 120 - 16 = 114. In the source the far corners start at 32, after 16 pixels of corner and
        // 16 of centre.
        int px, py, sx, sy;
    } corners[4] = {{10, 320 - 10 - H, 0, 0},
                    {10 + W - 16, 320 - 10 - H, 32, 0},
                    {10, 320 - 10 - 16, 0, 32},
                    {10 + W - 16, 320 - 10 - 16, 32, 32}};
    for (const Corner& c : corners)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(rt::rgb(pic.at(c.px + x, c.py + y)), rt::rgb(srcAt(c.sx + x, c.sy + y)))
                    << "corner at " << c.sx << "," << c.sy << " pixel " << x << "," << y;
    // The centre stretches: its middle shows the source centre colour.
    EXPECT_EQ(rt::rgb(pic.at(10 + 16, 320 - 10 - H + 16)), 0xfafafau);
}

// 33 x 33 is the tightest case: two corners take 32, so the centre is a single pixel, and the
// centre check at offset 16 lands exactly on it.
INSTANTIATE_TEST_SUITE_P(PreferredSizes, NineSliceTest,
                         ::testing::Values(NineCase{48, 48}, NineCase{120, 40}, NineCase{40, 200},
                                           NineCase{290, 290}, NineCase{33, 33}));

TEST_F(NodesTest, NineSliceSmallerThanCornersShrinksThemEvenly) {
    auto nine = Scale9Sprite::create(RenderTestScene::kNineTexture);
    nine->setPreferredSize({16, 64});
    Rect r[9];
    // The pieces are computed without drawing. Two 16-unit corners need 32 but the width is 16, so
    // they shrink by half to 8 and leave nothing between them; the height of 64 holds both corners
    // at full size.
    nine->pieceRects(r);
    EXPECT_FLOAT_EQ(r[0].size.width, 8);   // bottom-left corner: half the width each
    EXPECT_FLOAT_EQ(r[2].size.width, 8);
    EXPECT_FLOAT_EQ(r[1].size.width, 0);   // no centre column left
    EXPECT_FLOAT_EQ(r[0].size.height, 16);  // heights fit: unchanged
}

// A circle stencil keeps the content exactly inside the circle.
class ClipTest : public NodesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClipTest, CircleStencilClipsExactly) {
    bool inverted = GetParam();
    const float cx = 160, cy = 160, r = 100;
    auto stencil = DrawNode::create();
    // With 256 segments the polygon strays from a true circle of radius 100 by less than 0.01
    // pixel, far inside the band skipped below.
    stencil->drawSolidCircle({0, 0}, r, 0, 256, {1, 1, 1, 1});
    auto clip = ClippingNode::create(stencil.get());
    clip->setInverted(inverted);
    clip->setPosition(cx, cy);
    auto content = LayerColor::create({255, 0, 0, 255}, 320, 320);
    // Children are placed relative to the clip node at the centre, so this offset brings the red
    // layer back over the whole frame.
    content->setPosition(-cx, -cy);
    clip->addChild(content.get());
    scene->addChild(clip.get());
    rt::Picture pic = frame(scene.get());
    int wrong = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) {
            // The distance is measured from the pixel's centre, hence the 0.5, and the row is
            // turned over because picture rows count from the top.
            float d = std::hypot(x + 0.5f - cx, (319 - y) + 0.5f - cy);
            if (std::fabs(d - r) < 1.5f) continue;  // edge pixels may go either way
            bool red = rt::rgb(pic.at(x, y)) == 0xff0000u;
            bool black = rt::rgb(pic.at(x, y)) == 0u;
            bool inside = d < r;
            // Inverting swaps the two sides: at the circle's centre inside is true, so a plain
            // clip wants red and an inverted one wants black.
            bool wantRed = inside != inverted;
            // The colour must be pure red or pure black, so a blended pixel away from the edge
            // counts as wrong on either side.
            if (wantRed ? !red : !black) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(PlainAndInverted, ClipTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Inverted" : "Plain"; });

TEST_F(NodesTest, AlphaThresholdUsesTheStencilsOpaquePixelsOnly) {
    // Stencil: the box texture with a transparent hole painted in the middle.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xffffffff);
    SDL_Rect hole{25, 25, 50, 50};
    // The fill writes raw pixel values rather than blending, so the alpha in the hole really
    // becomes 0.
    SDL_FillRect(s, &hole, 0x00000000);
    auto tex = Texture2D::createWithSurface(s);
    for (float threshold : {1.0f, 0.5f}) {
        // The sprite is centred on the clip node, so it covers 110 to 210 on both axes and its
        // hole 135 to 185. The sample at 120 therefore hits the opaque ring and the one at 160 the
        // hole.
        auto stencil = Sprite::createWithTexture(tex.get());
        auto clip = ClippingNode::create(stencil.get());
        clip->setAlphaThreshold(threshold);
        clip->setPosition(160, 160);
        auto content = LayerColor::create({0, 255, 0, 255}, 200, 200);
        content->setPosition(-100, -100);
        clip->addChild(content.get());
        auto sc = Scene::create();
        sc->addChild(clip.get());
        rt::Picture pic = frame(sc.get());
        EXPECT_EQ(rt::rgb(pic.at(120, 120)), 0x00ff00u) << threshold;  // opaque ring
        // The hole counts only without an alpha test.
        EXPECT_EQ(rt::rgb(pic.at(160, 160)), threshold >= 1 ? 0x00ff00u : 0u) << threshold;
        EXPECT_EQ(rt::rgb(pic.at(20, 20)), 0u) << threshold;  // outside the stencil
    }
}

TEST_F(NodesTest, ClippedSemiTransparentContentKeepsItsColour) {
    auto stencil = DrawNode::create();
    stencil->drawSolidRect({0, 0}, {100, 100}, {1, 1, 1, 1});
    auto clip = ClippingNode::create(stencil.get());
    // Opacity must be applied once. If it were applied both when the content is drawn and when the
    // clipped result is copied, the grey would be about 128 * 128 / 255 = 64, far outside the
    // tolerance.
    auto content = LayerColor::create({255, 255, 255, 128}, 100, 100);
    clip->addChild(content.get());
    scene->addChild(clip.get());
    rt::Picture pic = frame(scene.get());
    // White at half opacity over black: about 128 grey, not darker.
    EXPECT_NEAR(rt::channel(pic.atUp(50, 50), 16), 128, 3);
}

// An upright rectangle stencil is only a clip rectangle; a circle is drawn into colour masks
// that copy back what it discards, and no pixels are read back from the frame.
TEST_F(NodesTest, ARectangleStencilIsAScissorAndOtherShapesUseMasks) {
    for (bool circle : {false, true}) {
        auto stencil = DrawNode::create();
        if (circle) stencil->drawSolidCircle({100, 100}, 60, 0, 64, {1, 1, 1, 1});
        else stencil->drawSolidRect({40, 40}, {160, 160}, {1, 1, 1, 1});
        auto clip = ClippingNode::create(stencil.get());
        clip->addChild(LayerColor::create({255, 0, 0, 255}, 320, 320).get());
        auto sc = Scene::create();
        sc->addChild(clip.get());
        std::vector<SdlCall> calls;
        // The log is attached only around this one frame, so that it holds no calls from
        // elsewhere.
        renderer->setCallLog(&calls);
        rt::Picture pic = frame(sc.get());
        // The renderer holds a pointer to a vector local to this pass of the loop, so it must be
        // detached before the vector goes away.
        renderer->setCallLog(nullptr);
        // Copies that multiply or add are the mark of the mask path; a plain clip rectangle needs
        // neither.
        size_t masked = std::count_if(calls.begin(), calls.end(), [](const SdlCall& c) {
            return c.kind == SdlCall::Kind::Copy && (c.blend == SDL_BLENDMODE_MOD || c.blend == SDL_BLENDMODE_ADD);
        });
        EXPECT_EQ(masked > 0, circle);
        EXPECT_EQ(rt::rgb(pic.atUp(100, 100)), 0xff0000u) << circle;
        // This point is inside the box from 40 to 160 but about 78 from the circle's centre,
        // beyond its radius of 60, so it tells the two shapes apart.
        EXPECT_EQ(rt::rgb(pic.atUp(45, 45)), circle ? 0u : 0xff0000u);  // a corner of the box
        EXPECT_EQ(rt::rgb(pic.atUp(30, 100)), 0u) << circle;
        EXPECT_EQ(rt::rgb(pic.atUp(100, 170)), 0u) << circle;
    }
}

TEST_F(NodesTest, LongLabelWrapsAtItsMaximumWidth) {
    auto label = Label::createWithTTF(RenderTestScene::longText(), RenderTestScene::kFont, 20);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getStringNumLines(), 1);
    // The single line must turn out wider than 400, which is what guarantees at least three lines
    // once the limit is 200.
    float oneLine = label->getContentSize().width;
    label->setMaxLineWidth(200);
    // No frame is drawn between setter and getter, so the getters must already reflect the new
    // limit.
    EXPECT_GE(label->getStringNumLines(), 3);
    EXPECT_LE(label->getContentSize().width, 200.0f);
    EXPECT_GT(label->getContentSize().height, 2.5f * label->getLineHeight());
    EXPECT_GT(oneLine, 400.0f);
    // Narrower means more lines; explicit breaks count too.
    int at200 = label->getStringNumLines();
    label->setMaxLineWidth(120);
    EXPECT_GT(label->getStringNumLines(), at200);
    // A width of 0 lifts the limit, leaving the explicit breaks as the only cause of new lines.
    label->setMaxLineWidth(0);
    label->setString("one\ntwo\nthree");
    EXPECT_EQ(label->getStringNumLines(), 3);
    // Empty text has no lines at all, rather than one empty line.
    label->setString("");
    EXPECT_EQ(label->getStringNumLines(), 0);
    NodeFields f;
    label->describe(f);
    EXPECT_EQ(f["text"], "");
}

TEST_F(NodesTest, LabelLayoutDoesNotDependOnTheFrameSize) {
    auto label = Label::createWithTTF(RenderTestScene::longText(), RenderTestScene::kFont, 22);
    label->setMaxLineWidth(300);
    Size a = label->getContentSize();
    int lines = label->getStringNumLines();
    // The same 320-unit design now fills 960 pixels, three per unit. If lines were measured in
    // rounded glyph pixels, widths could shift slightly and move a break, so the line count and
    // the exact size are both compared.
    setFrame(960, 960, 320, 320, 1);
    label->setString(std::string(RenderTestScene::longText()));
    label->updateContent();
    EXPECT_EQ(label->getStringNumLines(), lines);
    EXPECT_EQ(label->getContentSize(), a);
}

TEST_F(NodesTest, WordLongerThanTheLineIsBrokenBetweenLetters) {
    // The text has no space to break at, so wrapping only between words would leave one line wider
    // than 60.
    auto label = Label::createWithTTF("Supercalifragilistic", RenderTestScene::kFont, 20);
    label->setMaxLineWidth(60);
    EXPECT_GE(label->getStringNumLines(), 3);
    EXPECT_LE(label->getContentSize().width, 60.0f);
}

TEST_F(NodesTest, LabelAlignmentPlacesLines) {
    struct Case {
        TextHAlignment align;
        int expectInkStart;  // 0 left, 1 centre, 2 right third of the box
    } cases[] = {{TextHAlignment::LEFT, 0}, {TextHAlignment::CENTER, 1}, {TextHAlignment::RIGHT, 2}};
    for (const Case& c : cases) {
        // The box spans 10 to 310, so its thirds start at 10, 110 and 210. If the ink were 24
        // wide, centring would start it at 148, and (148 - 10) / 100 gives 1.
        auto label = Label::createWithTTF("ab", RenderTestScene::kFont, 20, Size(300, 40), c.align,
                                          TextVAlignment::CENTER);
        label->setAnchorPoint({0, 0});
        label->setPosition(10, 100);
        auto sc = Scene::create();
        sc->addChild(label.get());
        rt::Picture pic = frame(sc.get());
        int first = -1;
        // Columns are scanned from the left and only over the box's rows, so the first hit is the
        // leftmost ink of the text.
        for (int x = 0; x < 320 && first < 0; ++x)
            for (int yUp = 100; yUp < 140; ++yUp)
                if (rt::rgb(pic.atUp(x, yUp)) != 0) { first = x; break; }
        // Without this stop a blank picture would pass as left-aligned: integer division drops the
        // fraction, so (-1 - 10) / 100 is 0.
        ASSERT_GE(first, 0);
        EXPECT_EQ((first - 10) / 100, c.expectInkStart) << first;
    }
}

TEST_F(NodesTest, BitmapFontLabelAndKerningWidenText) {
    auto bmf = Label::createWithBMFont(RenderTestScene::kBitmapFont, "Hello");
    ASSERT_TRUE(bmf);
    EXPECT_TRUE(bmf->isBMFont());
    EXPECT_GT(bmf->getContentSize().width, 30.0f);
    float plain = bmf->getContentSize().width;
    bmf->setAdditionalKerning(5);
    // Kerning goes between letters and not after the last one: the five letters of Hello have four
    // gaps, which adds 4 * 5 = 20 here and 4 * 2 = 8 for the TrueType label below.
    EXPECT_NEAR(bmf->getContentSize().width, plain + 4 * 5, 0.01f);
    // A font that can't be loaded gives an empty pointer, not a label without glyphs, so callers
    // must check the result.
    EXPECT_FALSE(Label::createWithBMFont("missing.fnt", "x"));
    EXPECT_FALSE(Label::createWithTTF("x", "fonts/none.ttf", 20));
    auto ttf = Label::createWithTTF("Hello", RenderTestScene::kFont, 20);
    float w = ttf->getContentSize().width;
    ttf->setAdditionalKerning(2);
    EXPECT_NEAR(ttf->getContentSize().width, w + 8, 1.0f);
}

TEST_F(NodesTest, ProgressBarShowsItsShare) {
    // Rate 1 lets an axis shrink with the percentage and rate 0 keeps it full. On a shrinking axis
    // the midpoint is the spot that stays put, so the visible part starts at mid * (1 - share):
    // midpoint 1 at 25 percent starts at 0.75, and midpoint 0.5 at 50 percent starts at 0.25.
    struct Case {
        Vec2 mid, rate;
        float pct;
        Rect want;
    } cases[] = {
        {{0, 0.5f}, {1, 0}, 60, Rect(0, 0, 0.6f, 1)},
        {{1, 0.5f}, {1, 0}, 25, Rect(0.75f, 0, 0.25f, 1)},
        {{0.5f, 0}, {0, 1}, 50, Rect(0, 0, 1, 0.5f)},
        {{0.5f, 0.5f}, {1, 1}, 50, Rect(0.25f, 0.25f, 0.5f, 0.5f)},
        {{0, 0}, {1, 0}, 0, Rect(0, 0, 0, 1)},
        {{0, 0}, {1, 0}, 150, Rect(0, 0, 1, 1)},  // clamped
    };
    for (const Case& c : cases) {
        auto p = ProgressTimer::create(Sprite::create(RenderTestScene::kBoxTexture).get());
        p->setMidpoint(c.mid);
        p->setBarChangeRate(c.rate);
        p->setPercentage(c.pct);
        Rect f = p->visibleFraction();
        EXPECT_NEAR(f.origin.x, c.want.origin.x, 1e-5) << c.pct;
        EXPECT_NEAR(f.origin.y, c.want.origin.y, 1e-5) << c.pct;
        EXPECT_NEAR(f.size.width, c.want.size.width, 1e-5) << c.pct;
        EXPECT_NEAR(f.size.height, c.want.size.height, 1e-5) << c.pct;
    }
}

TEST_F(NodesTest, ProgressBarDrawsOnlyItsShare) {
    auto p = ProgressTimer::create(Sprite::create(RenderTestScene::kBoxTexture).get());
    p->setMidpoint({0, 0.5f});
    p->setBarChangeRate({1, 0});
    p->setPercentage(50);
    p->setAnchorPoint({0, 0});
    p->setPosition(0, 0);
    scene->addChild(p.get());
    rt::Picture pic = frame(scene.get());
    EXPECT_NE(rt::rgb(pic.atUp(10, 32)), 0u);  // inside the left half (the box frame/body)
    // The box is 64 wide, so half of it ends at x = 32; here the black backdrop must show through.
    EXPECT_EQ(rt::rgb(pic.atUp(50, 32)), 0u);  // right half hidden
}

TEST_F(NodesTest, SpriteSizeFollowsTheContentScale) {
    auto s = Sprite::create(RenderTestScene::kBoxTexture);
    EXPECT_EQ(s->getContentSize(), Size(64, 64));
    // The factor is held by the shared Director and must be set before the next sprites are made.
    // A 64-pixel texture then measures 64 / 2 = 32 units.
    Director::getInstance()->setContentScaleFactor(2);
    auto hd = Sprite::create(RenderTestScene::kBoxTexture);
    EXPECT_EQ(hd->getContentSize(), Size(32, 32));
    auto frameSprite = Sprite::createWithSpriteFrameName("dot.png");
    ASSERT_TRUE(frameSprite);
    EXPECT_EQ(frameSprite->getContentSize(), Size(20, 20));  // sourceSize 40 / 2
    NodeFields f;
    frameSprite->describe(f);
    EXPECT_EQ(f["frame"], "dot.png");
    // An unknown frame name yields an empty pointer rather than an empty sprite.
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("nope.png"));
}

TEST_F(NodesTest, SpriteFramesSwapThroughTheAnimationHook) {
    auto s = Sprite::createWithSpriteFrameName("star.png");
    Node* n = s.get();
    // The call goes through the base Node pointer, as it must for code that doesn't know the node
    // is a Sprite. The sprite has to take over the frame's name and its size too.
    n->setSpriteFrameRef(SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow.png"));
    EXPECT_EQ(s->getFrameName(), "arrow.png");
    EXPECT_EQ(s->getContentSize(), Size(48, 24));
    // The cache hands out the same frame object for the same name, so comparing the references is
    // enough.
    EXPECT_EQ(n->getSpriteFrameRef(), SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow.png"));
}

TEST_F(NodesTest, TurnedAtlasFrameIsDrawnUpright) {
    // The arrow image points right: shaft on the left, its head (darker) on the right.
    auto s = Sprite::createWithSpriteFrameName("arrow.png");
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);
    scene->addChild(s.get());
    rt::Picture pic = frame(scene.get());
    // The upright arrow covers 100 to 148 across and 100 to 124 up. Left unturned it would be 24
    // wide and 48 high, and the head samples at x = 142 would fall outside it.
    EXPECT_EQ(rt::rgb(pic.atUp(110, 112)), 0x30b0e0u);  // shaft, left middle
    EXPECT_EQ(rt::rgb(pic.atUp(142, 102)), 0x1070a0u);  // head spans the full height on the right
    EXPECT_EQ(rt::rgb(pic.atUp(142, 121)), 0x1070a0u);
    EXPECT_EQ(rt::rgb(pic.atUp(110, 102)), 0u);          // below the shaft: transparent
}

TEST_F(NodesTest, FlippedSpriteMirrorsThePicture) {
    for (bool flip : {false, true}) {
        auto s = Sprite::create(RenderTestScene::kBoxTexture);
        // In a 64-pixel image flipping moves column 15 to 63 - 15 = 48, which is why those two
        // columns are sampled; the row is the same in both cases.
        s->setFlippedX(flip);
        s->setAnchorPoint({0, 0});
        s->setPosition(0, 0);
        auto sc = Scene::create();
        sc->addChild(s.get());
        rt::Picture pic = frame(sc.get());
        // The red mark sits 8..24 from the left (top) of the unflipped image.
        EXPECT_EQ(rt::rgb(pic.atUp(flip ? 48 : 15, 48)), 0xd83a3au) << flip;
    }
}

TEST_F(NodesTest, GradientRunsFromStartToEnd) {
    auto g = LayerGradient::create({255, 0, 0, 255}, {0, 0, 255, 255});
    g->setContentSize({320, 320});
    scene->addChild(g.get());
    rt::Picture pic = frame(scene.get());
    // No direction is given, so the colours run from top to bottom. Row 315 is about 4.5 pixels
    // below the top edge, where red is still near 251.
    EXPECT_GT(rt::channel(pic.atUp(160, 315), 16), 240);  // red at the top
    EXPECT_GT(rt::channel(pic.atUp(160, 4), 0), 240);     // blue at the bottom
    EXPECT_NEAR(rt::channel(pic.atUp(160, 160), 16), 128, 6);
}

TEST_F(NodesTest, OpacityCascadesFromASpriteToItsChildren) {
    auto parent = Sprite::create(RenderTestScene::kBoxTexture);
    auto child = Sprite::create(RenderTestScene::kBoxTexture);
    parent->addChild(child.get());
    scene->addChild(parent.get());
    // A frame is drawn before the opacity changes, and none after it, so the new value must reach
    // the child at once. The child's own opacity is full, which leaves exactly the parent's 100.
    frame(scene.get());
    parent->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
}

}  // namespace

namespace {

TEST_F(NodesTest, RepeatedTextureFillsItsSize) {
    auto s = Sprite::create(RenderTestScene::kBoxTexture);
    s->setTextureRepeated(true);
    // Tiling starts at the top edge, so the height of 160 splits into 64 + 64 + 32 and the box
    // that is cut short lies at the bottom. Tiling from the bottom would put the red marks on
    // other rows.
    s->setContentSize({64, 160});  // two and a half boxes high
    s->setAnchorPoint({0, 0});
    s->setPosition(0, 0);
    scene->addChild(s.get());
    rt::Picture pic = frame(scene.get());
    // The red mark (8..24 from each box's top) repeats every 64 from the top edge at 160.
    for (int boxTop : {160, 96, 32}) EXPECT_EQ(rt::rgb(pic.atUp(15, boxTop - 15)), 0xd83a3au) << boxTop;
    EXPECT_EQ(rt::rgb(pic.atUp(15, 170)), 0u);  // nothing above
}

}  // namespace

#include "engine/nodes/ClippingRectangleNode.h"

namespace {

TEST_F(NodesTest, RectangleClipLimitsChildrenIncludingNestedClips) {
    // The rectangle is in the node's own coordinates; with the node at 50, 50 it covers 50 to 150
    // in the frame.
    auto outer = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    outer->setPosition(50, 50);
    auto fillAll = LayerColor::create({0, 0, 255, 255}, 320, 320);
    fillAll->setPosition(-50, -50);
    outer->addChild(fillAll.get());
    // A nested stencil clip inside the rectangle still obeys it.
    auto stencil = DrawNode::create();
    // Its position inside the outer node puts this stencil at 110 to 250 in the frame, so only 110
    // to 150 lies within both clips. An inner clip that replaced the outer one instead of
    // narrowing it would show red at 160, 160.
    stencil->drawSolidRect({60, 60}, {200, 200}, {1, 1, 1, 1});
    auto inner = ClippingNode::create(stencil.get());
    auto red = LayerColor::create({255, 0, 0, 255}, 320, 320);
    inner->addChild(red.get());
    outer->addChild(inner.get());
    scene->addChild(outer.get());
    rt::Picture pic = frame(scene.get());
    EXPECT_EQ(rt::rgb(pic.atUp(55, 55)), 0x0000ffu);   // inside the rectangle only
    EXPECT_EQ(rt::rgb(pic.atUp(45, 55)), 0u);
    EXPECT_EQ(rt::rgb(pic.atUp(155, 100)), 0u);
    EXPECT_EQ(rt::rgb(pic.atUp(140, 140)), 0xff0000u);  // stencil and rectangle overlap
    EXPECT_EQ(rt::rgb(pic.atUp(160, 160)), 0u);         // stencil only: cut by the rectangle
    // Drawing after the node is not clipped.
    auto after = LayerColor::create({0, 255, 0, 255}, 10, 10);
    // This spot is far outside the rectangle, so a clip still set after the node was drawn would
    // leave it black.
    after->setPosition(300, 300);
    scene->addChild(after.get());
    pic = frame();
    EXPECT_EQ(rt::rgb(pic.atUp(305, 305)), 0x00ff00u);
}

}  // namespace

#include "engine/core/Animate.h"
#include "engine/core/ActionInterval.h"

namespace {

TEST_F(NodesTest, CoreActionsDriveFramesAndBars) {
    Director* d = Director::getInstance();
    auto sprite = Sprite::createWithSpriteFrameName("star.png");
    auto bar = ProgressTimer::create(Sprite::create(RenderTestScene::kBoxTexture).get());
    scene->addChild(sprite.get());
    scene->addChild(bar.get());
    d->runWithScene(scene.get());
    // A step of zero time brings the scene on stage first, so the actions added below run in a
    // live scene.
    d->mainLoop(0);
    auto anim = Animation::create();
    anim->addFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow.png"));
    anim->addFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("dot.png"));
    // Two frames of 0.1 seconds make an animation of 0.2, the same length as the bar's action. The
    // steps below add up to 0.05, 0.15 and 0.25 seconds, so they fall in the first frame, in the
    // second and past the end.
    anim->setDelayPerUnit(0.1f);
    sprite->runAction(Animate::create(anim.get()));
    bar->runAction(ProgressTo::create(0.2f, 80));
    d->mainLoop(0.05f);
    EXPECT_EQ(sprite->getFrameName(), "arrow.png");
    d->mainLoop(0.1f);
    EXPECT_EQ(sprite->getFrameName(), "dot.png");
    d->mainLoop(0.1f);
    // The last step may run past the action's end, yet the bar must stop at exactly 80.
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);
}

}  // namespace

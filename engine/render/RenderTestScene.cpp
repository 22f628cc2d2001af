// RenderTestScene.cpp: rows of sprites, atlas frames, nine-slices, labels, clips, gradients,
// shapes, a progress bar and particles.
#include "engine/render/RenderTestScene.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

#include "engine/core/Random.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/ClippingRectangleNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/LayerRadialGradient.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/BMFont.h"
#include "engine/render/FontCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// Paints its own test textures, atlas and bitmap font in code, files them in the shared caches,
// then lays out a scene of named nodes that fetch them back by key. create() runs init() and then
// build(), and build() calls registerResources() before it makes a node, because the sprites,
// nine-slices and bitmap label are created from cache keys. Each resource is looked up before it
// is made, so a second scene can reuse the first one's. Positions and sizes are fixed numbers and
// Random is seeded before the nodes are made, so that one seed keeps giving the same picture.
SDL_Surface* newSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0);
    return s;
}

// The colour goes to SDL as a raw pixel value, which is right only for the ARGB8888 surfaces
// newSurface() makes. Filling overwrites instead of blending, so the makers paint from back to
// front.
void fill(SDL_Surface* s, int x, int y, int w, int h, uint32_t argb) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, argb);
}

// A tile with a dark frame and a red corner mark (top-left), so flips and turns show.
Ptr<Texture2D> makeBox() {
    SDL_Surface* s = newSurface(64, 64);
    fill(s, 0, 0, 64, 64, 0xff202830);
    // Inset by 4 on each side (64 - 2 * 4 = 56), which leaves the first fill showing as a 4-pixel
    // frame.
    fill(s, 4, 4, 56, 56, 0xfff2efe6);
    fill(s, 8, 8, 16, 16, 0xffd83a3a);
    // The opposite corner gets another colour and a smaller square (12 against 16), so a half turn
    // cannot pass for the upright tile.
    fill(s, 44, 44, 12, 12, 0xff3a6ad8);
    fill(s, 8, 30, 48, 4, 0xff40a050);
    return Texture2D::createWithSurface(s);
}

// Four differently coloured 16-pixel corners around grey edges and a white centre.
Ptr<Texture2D> makeNine() {
    SDL_Surface* s = newSurface(48, 48);
    // Grey goes down over the whole tile first; the centre and corners painted next leave it only
    // in the four edge strips. 48 is three cells of 16.
    fill(s, 0, 0, 48, 48, 0xff8890a0);
    fill(s, 16, 16, 16, 16, 0xfffafafa);
    fill(s, 0, 0, 16, 16, 0xffe04040);
    fill(s, 32, 0, 16, 16, 0xff40c040);
    fill(s, 0, 32, 16, 16, 0xff4060e0);
    fill(s, 32, 32, 16, 16, 0xffe0c030);
    // It lies 4 pixels from the outer edges and 8 from the inner ones, so a mirrored or stretched
    // corner can be told from a correct one.
    fill(s, 4, 4, 4, 4, 0xff000000);  // a dot inside the top-left corner
    return Texture2D::createWithSurface(s);
}

// An atlas: a 40x40 star-ish square, an arrow stored turned clockwise, a trimmed dot.
Ptr<Texture2D> makeAtlas() {
    // The size and the rectangles painted here must agree with kAtlasPlist. Transparent columns 40
    // to 43 and 68 to 71 keep the three frames apart.
    SDL_Surface* s = newSurface(128, 64);
    fill(s, 0, 0, 40, 40, 0xffffd040);
    fill(s, 10, 10, 20, 20, 0xffff8020);
    // Arrow image 48 wide x 24 high pointing right, stored turned: 24 wide x 48 high at (44, 0).
    fill(s, 44 + 8, 0, 8, 36, 0xff30b0e0);   // shaft, top to bottom = left to right of the image
    // Rows 36 to 47 of the stored picture are columns 36 to 47 of the upright arrow. The head
    // fills all 24 pixels across, while the shaft takes the middle 8.
    fill(s, 44 + 0, 36, 24, 12, 0xff1070a0);  // head at the image's right end
    fill(s, 72, 0, 20, 20, 0xffe040a0);
    return Texture2D::createWithSurface(s);
}

// A rotated entry gives its size upright: the arrow says 48 x 24 although its pixels take up 24 x
// 48 in the atlas. The dot is 20 wide in a 40 wide source and its offset moves it 6 from the
// middle, so 16 columns are clear on its left and 4 on its right.
const char* kAtlasPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>star.png</key>
    <dict><key>frame</key><string>{{0,0},{40,40}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{40,40}</string></dict>
    <key>arrow.png</key>
    <dict><key>frame</key><string>{{44,0},{48,24}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/><key>sourceSize</key><string>{48,24}</string></dict>
    <key>dot.png</key>
    <dict><key>frame</key><string>{{72,0},{20,20}}</string><key>offset</key><string>{6,-6}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{40,40}</string></dict>
  </dict>
  <key>metadata</key>
  <dict><key>textureFileName</key><string>rendertest/atlas.png</string><key>size</key><string>{128,64}</string></dict>
</dict>
</plist>)";

// Renders the printable ASCII characters of a TrueType font onto one page and writes the matching
// BMFont text alongside, one char line a glyph. False when the font cannot be opened or the result
// is not accepted.
bool makeBitmapFont() {
    std::string path = FontCache::resolve(RenderTestScene::kFont);
    TTF_Font* font = FontCache::get(path, 24);
    if (!font) return false;
    SDL_Surface* page = newSurface(512, 256);
    // scaleW and scaleH repeat the page's 512 x 256, and the line metrics come from the same TTF
    // font as the glyphs.
    std::string fnt = "info face=\"DejaVu Sans\" size=24\ncommon lineHeight=" +
                      std::to_string(TTF_FontLineSkip(font)) + " base=" + std::to_string(TTF_FontAscent(font)) +
                      " scaleW=512 scaleH=256 pages=1\npage id=0 file=\"dejavu-24.png\"\n";
    int x = 0, y = 0, rowH = TTF_FontHeight(font);
    for (char32_t c = 32; c < 127; ++c) {
        int adv = 0;
        TTF_GlyphMetrics32(font, c, nullptr, nullptr, nullptr, nullptr, &adv);
        // Rendered white, so that a label's text colour can tint it to any shade.
        SDL_Surface* g = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
        // A character without a picture gets size 0 but still has its char line, so its advance is
        // kept.
        int gw = g ? g->w : 0, gh = g ? g->h : 0;
        // One spare pixel after each glyph and each row keeps neighbours from bleeding in when
        // sampled. At x = 500 a glyph 11 wide still fits (512), one 12 wide (513) starts a new
        // row.
        if (x + gw + 1 > 512) x = 0, y += rowH + 1;
        if (g) {
            // Copies colour and alpha unchanged. Blending onto the transparent page would turn a
            // half-covered white edge pixel grey (about 128), and it would be darkened again when
            // the label is drawn.
            SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, y, gw, gh};
            SDL_BlitSurface(g, nullptr, page, &dst);
            SDL_FreeSurface(g);
        }
        char line[160];
        std::snprintf(line, sizeof line,
                      "char id=%u x=%d y=%d width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0\n",
                      static_cast<unsigned>(c), x, y, gw, gh, adv);
        fnt += line;
        x += gw + 1;
    }
    Ptr<Texture2D> tex = Texture2D::createWithSurface(page);
    return BMFont::registerFont(RenderTestScene::kBitmapFont, fnt, tex.get()) != nullptr;
}

// Places, names and attaches a node, then hands back a plain pointer for further settings. Callers
// often pass a temporary Ptr, so that pointer relies on the parent keeping the child alive. A null
// node is not added and gives null, which is why the callers test the result.
template <class T>
T* add(Node* parent, const Ptr<T>& n, Vec2 pos, const char* name, int z = 0) {
    if (!n) return nullptr;
    n->setPosition(pos);
    n->setName(name);
    parent->addChild(n.get(), z);
    return n.get();
}

}  // namespace

const char* RenderTestScene::longText() {
    return "The quick brown fox jumps over the lazy dog while the crossword waits for its last word.";
}

// Can be called again, since what is already cached is left alone. Only the bitmap font step can
// make it return false.
bool RenderTestScene::registerResources() {
    TextureCache* tc = TextureCache::getInstance();
    if (!tc->getTextureForKey(kBoxTexture)) tc->addTexture(kBoxTexture, makeBox().get());
    if (!tc->getTextureForKey(kNineTexture)) tc->addTexture(kNineTexture, makeNine().get());
    // One frame answers for all three, because a single call adds the whole plist. The texture is
    // cached under the same name the plist's metadata gives.
    if (!SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow.png")) {
        Ptr<Texture2D> atlas = makeAtlas();
        tc->addTexture("rendertest/atlas.png", atlas.get());
        SpriteFrameCache::getInstance()->addSpriteFramesWithData(kAtlasPlist, atlas.get(), "rendertest/atlas.plist");
    }
    if (!BMFont::load(kBitmapFont) && !makeBitmapFont()) return false;
    return true;
}

// Null when init() or build() fails; the Ptr then lets go of the partly built scene.
Ptr<RenderTestScene> RenderTestScene::create(uint32_t seed) {
    Ptr<RenderTestScene> s(new RenderTestScene());
    if (!s->init() || !s->build(seed)) return nullptr;
    return s;
}

bool RenderTestScene::build(uint32_t seed) {
    if (!registerResources()) return false;
    // Has to come before the nodes: whatever draws from Random while the scene is built, or while
    // the particles are advanced, then starts from the same state.
    Random::seed(seed);
    const float W = 640;

    add(this, LayerGradient::create({30, 40, 90, 255}, {20, 120, 140, 255}), {0, 0}, "background", -10);

    // Sprites: plain, flipped, tinted, turned, faded, scaled.
    const char* box = kBoxTexture;
    add(this, Sprite::create(box), {70, 1060}, "sprite.plain");
    if (auto* s = add(this, Sprite::create(box), {170, 1060}, "sprite.flipX")) s->setFlippedX(true);
    if (auto* s = add(this, Sprite::create(box), {270, 1060}, "sprite.tint")) s->setColor({255, 120, 120});
    if (auto* s = add(this, Sprite::create(box), {370, 1060}, "sprite.rotated")) s->setRotation(30);
    if (auto* s = add(this, Sprite::create(box), {470, 1060}, "sprite.faded")) s->setOpacity(128);
    // 64 * 1.5 = 96, so around x = 575 it reaches from 527 to 623, still inside the 640 width.
    if (auto* s = add(this, Sprite::create(box), {575, 1060}, "sprite.scaled")) s->setScale(1.5f);

    // Atlas frames: plain, stored turned, trimmed with an offset (with its untrimmed box).
    add(this, Sprite::createWithSpriteFrameName("star.png"), {80, 940}, "frame.star");
    add(this, Sprite::createWithSpriteFrameName("arrow.png"), {200, 940}, "frame.arrow");
    // The upright arrow is the same above and below its middle, so this one should look just like
    // frame.arrow. A flip applied along the stored, turned axis would put the head at the wrong
    // end.
    if (auto* s = add(this, Sprite::createWithSpriteFrameName("arrow.png"), {320, 940}, "frame.arrowFlipY"))
        s->setFlippedY(true);
    // A layer is placed by its corner and a sprite by its centre: 420 + 20 and 920 + 20 give the
    // dot's own position, so the dot's offset shows against this box.
    add(this, LayerColor::create({255, 255, 255, 60}, 40, 40), {420, 920}, "frame.dotBox");
    add(this, Sprite::createWithSpriteFrameName("dot.png"), {440, 940}, "frame.dot");
    if (auto* s = add(this, Sprite::createWithSpriteFrameName("star.png"), {560, 940}, "frame.starFlipX"))
        s->setFlippedX(true);

    // Nine-slices: large, small, smaller than its corners.
    if (auto* n = add(this, Scale9Sprite::create(kNineTexture), {160, 790}, "nine.large"))
        n->setPreferredSize({260, 120});
    if (auto* n = add(this, Scale9Sprite::create(kNineTexture), {420, 790}, "nine.small"))
        n->setPreferredSize({120, 60});
    // Two 16-pixel corners need 32 in each direction and only 24 is given.
    if (auto* n = add(this, Scale9Sprite::create(kNineTexture), {570, 790}, "nine.tiny"))
        n->setPreferredSize({24, 24});

    // Labels.
    add(this, LayerColor::create({0, 0, 0, 90}, W, 200), {0, 470}, "labels.panel", -1);
    if (auto* l = add(this, Label::createWithTTF(longText(), kFont, 22), {170, 570}, "label.wrap")) {
        l->setMaxLineWidth(300);
        l->setAlignment(TextHAlignment::CENTER);
        l->setLineSpacing(4);
    }
    if (auto* l = add(this, Label::createWithTTF("Outline", kFont, 34), {480, 630}, "label.outline")) {
        l->setTextColor({255, 230, 80, 255});
        l->enableOutline({120, 30, 10, 255}, 2);
    }
    if (auto* l = add(this, Label::createWithTTF("K e r n", kFont, 26), {480, 575}, "label.kerning")) {
        l->setAdditionalKerning(3);
        l->setTextColor({160, 255, 200, 255});
    }
    if (auto* l = add(this, Label::createWithBMFont(kBitmapFont, "Bitmap 123"), {480, 515}, "label.bitmap"))
        l->setTextColor({255, 160, 255, 255});

    // Clipping: stripes inside a circle, and everything but a circle.
    auto stripes = [](Node* parent) {
        // Eight bars of 20 run from -80 to 80 around the parent's origin. That is 20 beyond the
        // radius 60 stencil on each side, so the inverted clip still has stripes to show.
        for (int i = 0; i < 8; ++i) {
            auto bar = LayerColor::create(i % 2 ? Color4B{250, 250, 250, 255} : Color4B{230, 60, 60, 255}, 20, 160);
            bar->setPosition(i * 20.0f - 80, -80);
            parent->addChild(bar.get());
        }
    };
    // The first pass keeps what lies inside the circle, the second what lies outside it.
    for (int k = 0; k < 2; ++k) {
        auto stencil = DrawNode::create();
        stencil->drawSolidCircle({0, 0}, 60, 0, 96, {1, 1, 1, 1});
        auto clip = ClippingNode::create(stencil.get());
        clip->setInverted(k == 1);
        stripes(clip.get());
        add(this, clip, {k == 0 ? 110.0f : 300.0f, 370}, k == 0 ? "clip" : "clip.inverted");
    }
    if (auto* g = add(this, LayerRadialGradient::create({255, 255, 255, 0}, {255, 255, 255, 255}, 70,
                                                        {80, 80}, 0.4f),
                      {450, 290}, "radial"))
        g->setContentSize({160, 160});

    // A rectangle clip cutting a row of tiles and a label at its edges.
    if (auto* rc = add(this, ClippingRectangleNode::create(Rect(0, 0, 230, 44)), {385, 222}, "clip.rect")) {
        rc->addChild(LayerColor::create({0, 0, 0, 120}, 230, 44).get(), -1);
        for (int i = 0; i < 5; ++i) {
            auto t = Sprite::create(kBoxTexture);
            t->setScale(0.6f);
            // Tiles are 64 * 0.6 = 38.4 wide. The first, centred at -10, starts at -29.2, and the
            // last, at 214, ends at 233.2, so both cross the edges of the 230 wide clip.
            t->setPosition(-10 + i * 56.0f, 22);
            rc->addChild(t.get());
        }
        auto l = Label::createWithTTF("clipped at both ends of the box", kFont, 20);
        l->setPosition(115, 8);
        l->setTextColor({255, 255, 160, 255});
        rc->addChild(l.get());
    }

    // Shapes.
    if (auto* d = add(this, DrawNode::create(), {0, 0}, "shapes")) {
        d->drawDot({60, 180}, 30, {0.95f, 0.6f, 0.1f, 1});
        d->drawSolidRect({110, 150}, {170, 210}, {0.2f, 0.8f, 0.4f, 1});
        Vec2 tri[3] = {{190, 150}, {250, 150}, {220, 210}};
        d->drawSolidPoly(tri, 3, {0.3f, 0.5f, 1, 1});
        // The corners {300, 175} and {285, 180} point inwards, so a fill that took the outline for
        // convex would spill over it.
        Vec2 concave[6] = {{270, 150}, {330, 150}, {330, 210}, {300, 175}, {270, 210}, {285, 180}};
        d->drawPolygon(concave, 6, {0.9f, 0.3f, 0.7f, 1}, 2, {1, 1, 1, 1});
        d->drawSegment({30, 100}, {330, 120}, 3, {1, 1, 0.4f, 1});
        d->drawRect({20, 90}, {340, 225}, {1, 1, 1, 0.8f});
    }

    // Progress bar at 60 % growing rightwards.
    auto barBack = Sprite::create(kBoxTexture);
    if (barBack) {
        barBack->setScale(2.4f, 0.5f);
        barBack->setOpacity(90);
        add(this, barBack, {470, 180}, "progress.back");
    }
    // Shares the position and scale of progress.back, so the two line up. The full width is 64 *
    // 2.4 = 153.6, of which 60 % is about 92.
    if (auto* p = add(this, ProgressTimer::create(Sprite::create(kBoxTexture).get()), {470, 180}, "progress")) {
        p->setType(ProgressTimer::Type::BAR);
        // Midpoint x 0 pins the bar's left end, and the change rate {1, 0} lets only its width
        // follow the percentage.
        p->setMidpoint({0, 0.5f});
        p->setBarChangeRate({1, 0});
        p->setPercentage(60);
        p->setScale(2.4f, 0.5f);
    }

    // Particles, advanced one second.
    ParticleConfig pc;
    // Not reached in the second simulated below: 40 a second makes about 40 particles, and the
    // shortest life is 1.5 - 0.3 = 1.2 seconds, so none has died by then.
    pc.maxParticles = 60;
    pc.life = 1.5f, pc.lifeVar = 0.3f;
    pc.angle = 90, pc.angleVar = 40;
    pc.speed = 120, pc.speedVar = 30;
    pc.gravity = {0, -150};
    pc.startSize = 14, pc.startSizeVar = 4, pc.endSize = 4;
    pc.startSpin = 0, pc.endSpin = 180;
    pc.startColor = {1, 0.8f, 0.2f, 1}, pc.startColorVar = {0, 0.2f, 0.2f, 0};
    pc.endColor = {1, 0.2f, 0.1f, 0.2f};
    pc.emissionRate = 40;
    if (auto* ps = add(this, ParticleSystem::createWithConfig(pc), {560, 60}, "particles")) {
        // Sixty fixed steps of 1/60 instead of real time, so the result does not depend on the
        // machine's speed.
        for (int i = 0; i < 60; ++i) ps->update(1.0f / 60);
        // Frozen for pictures: it is not on the scheduler until it enters a running scene.
    }
    return true;
}

}  // namespace eng

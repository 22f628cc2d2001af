// SdlRenderer.cpp: frames recorded as drawing steps, compared with the last frame, and issued
// through SDL (copies, fills, geometry) with baked textures and colour-mask stencils.
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/DirtyRects.h"
#include "engine/render/PixelJobs.h"
#include "engine/render/PixelRect.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/ScrollShift.h"
#include "engine/render/SoftBlit.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {
SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}
int roundi(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

using namespace pixelrect;

constexpr SDL_Rect kNoClip{0, 0, -1, -1};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kBlack{0, 0, 0, 255};

bool hasClip(const SDL_Rect& c) { return c.w >= 0; }
// A clip (or none) narrowed to a rectangle.
SDL_Rect narrow(const SDL_Rect& clip, const SDL_Rect& r) { return hasClip(clip) ? intersect(clip, r) : r; }
bool white(const SDL_Color& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

bool sameColor(const Color4B& a, const Color4B& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool sameSteps(const std::vector<DrawOp>& a, const DrawGeometry& ga, const std::vector<DrawOp>& b, const DrawGeometry& gb) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameOp(a[i], ga, b[i], gb)) return false;
    return true;
}

// Boxes of steps whose pixels depend on how a clip cuts them: a redrawn region takes them whole.
std::vector<SDL_Rect> uncutBoxes(const std::vector<DrawOp>& ops) {
    std::vector<SDL_Rect> uncut;
    for (const DrawOp& op : ops)
        if (op.clipSensitive && !op.inMask && nonEmpty(op.box)) uncut.push_back(op.box);
    return uncut;
}

// One axis of a copy's source run. A quad drawn at the texture's stored scale (within half a
// pixel) copies pixel for pixel: the run starts at the source pixel under the first frame
// pixel's centre and keeps to the pixels the region touches, so nothing of a neighbour shows.
bool unitRun(float s0, float s1, float f0, float f1, int d0, int dLen, int limit, int& start) {
    if (std::fabs((f1 - f0) - (s1 - s0)) > 0.5f) return false;
    const int lo = std::max(0, static_cast<int>(std::floor(s0))), hi = std::min(limit, static_cast<int>(std::ceil(s1)));
    if (hi - lo < dLen) return false;
    start = std::clamp(roundi(s0 + (static_cast<float>(d0) - f0)), lo, hi - dLen);
    return true;
}

// The stored pixels a copy to dst reads: as many as dst has when the scales agree (the copy
// then skips SDL's scaling), else the region itself, scaled.
SDL_Rect copySource(const Texture2D& t, const Rect& src, float fx0, float fy0, float fx1, float fy1,
                    const SDL_Rect& dst) {
    const float kx = t.getStoredScaleX(), ky = t.getStoredScaleY();
    const float sx0 = src.getMinX() * kx, sx1 = src.getMaxX() * kx;
    const float sy0 = src.getMinY() * ky, sy1 = src.getMaxY() * ky;
    int x = 0, y = 0;
    if (unitRun(sx0, sx1, fx0, fx1, dst.x, dst.w, t.getStoredWidth(), x) &&
        unitRun(sy0, sy1, fy0, fy1, dst.y, dst.h, t.getStoredHeight(), y))
        return {x, y, dst.w, dst.h};
    return {roundi(sx0), roundi(sy0), roundi(sx1) - roundi(sx0), roundi(sy1) - roundi(sy0)};
}

// The pixels triangles may touch.
SDL_Rect vertexBox(const SDL_Vertex* v, int n) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x), y0 = std::min(y0, v[i].position.y);
        x1 = std::max(x1, v[i].position.x), y1 = std::max(y1, v[i].position.y);
    }
    if (n <= 0) return {0, 0, 0, 0};
    // Far outside the frame the numbers only need to stay integers.
    auto lim = [](float f) { return std::clamp(f, -1e8f, 1e8f); };
    int ix0 = static_cast<int>(std::floor(lim(x0))), iy0 = static_cast<int>(std::floor(lim(y0)));
    int ix1 = static_cast<int>(std::ceil(lim(x1))), iy1 = static_cast<int>(std::ceil(lim(y1)));
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// Four vertices on whole pixels forming an upright rectangle: SDL covers exactly its pixels.
bool isPixelRectangle(const SDL_Vertex* v, int n, SDL_Rect& out) {
    if (n != 4) return false;
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = v[i].position.x, ys[i] = v[i].position.y;
        if (std::fabs(xs[i] - std::round(xs[i])) > 1e-3f || std::fabs(ys[i] - std::round(ys[i])) > 1e-3f) return false;
    }
    float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    for (int i = 0; i < 4; ++i)
        if ((xs[i] != x0 && xs[i] != x1) || (ys[i] != y0 && ys[i] != y1)) return false;
    out = {static_cast<int>(std::round(x0)), static_cast<int>(std::round(y0)), static_cast<int>(std::round(x1 - x0)),
           static_cast<int>(std::round(y1 - y0))};
    return nonEmpty(out);
}
}  // namespace

void replaySdlCalls(SDL_Renderer* r, const std::vector<SdlCall>& calls) {
    for (const SdlCall& c : calls) {
        switch (c.kind) {
            case SdlCall::Kind::Copy:
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                SDL_SetTextureBlendMode(c.texture, c.blend);
                if (c.flip)
                    SDL_RenderCopyEx(r, c.texture, &c.src, &c.dst, 0, nullptr, static_cast<SDL_RendererFlip>(c.flip));
                else
                    SDL_RenderCopy(r, c.texture, &c.src, &c.dst);
                break;
            case SdlCall::Kind::Fill:
                SDL_SetRenderDrawBlendMode(r, c.blend);
                SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRect(r, &c.dst);
                break;
            case SdlCall::Kind::Geometry:
                if (c.texture) {
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                    SDL_SetTextureBlendMode(c.texture, c.blend);
                } else {
                    SDL_SetRenderDrawBlendMode(r, c.blend);
                }
                SDL_RenderGeometry(r, c.texture, c.vertices.data(), static_cast<int>(c.vertices.size()),
                                   c.indices.data(), static_cast<int>(c.indices.size()));
                break;
            case SdlCall::Kind::ClipRect:
                SDL_RenderSetClipRect(r, c.dst.w > 0 ? &c.dst : nullptr);
                break;
            case SdlCall::Kind::Target:
                SDL_SetRenderTarget(r, c.texture);
                break;
            case SdlCall::Kind::Move: {
                std::vector<uint32_t> px(static_cast<size_t>(c.src.w) * c.src.h);
                if (SDL_RenderReadPixels(r, &c.src, SDL_PIXELFORMAT_ARGB8888, px.data(), c.src.w * 4) != 0) break;
                SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.src.w, c.src.h);
                if (!t) break;
                SDL_UpdateTexture(t, nullptr, px.data(), c.src.w * 4);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(r, t, nullptr, &c.dst);
                SDL_DestroyTexture(t);
                break;
            }
            case SdlCall::Kind::ReadBack: {
                std::vector<uint32_t> px(static_cast<size_t>(c.src.w) * c.src.h);
                if (SDL_RenderReadPixels(r, &c.src, SDL_PIXELFORMAT_ARGB8888, px.data(), c.src.w * 4) == 0)
                    SDL_UpdateTexture(c.texture, &c.dst, px.data(), c.src.w * 4);
                break;
            }
        }
    }
}

SdlRenderer::SdlRenderer() = default;
SdlRenderer::~SdlRenderer() { detach(); }

void SdlRenderer::attach(SDL_Renderer* r, int w, int h) {
    sdl_ = r;
    frame_ = Size(static_cast<float>(w), static_cast<float>(h));
    SDL_RendererInfo info;
    software_ = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Over a frame of ours the compositor copies the bakes: it must read them.
    readableBakes_ = software_ && frameSurface() != nullptr;
    bakes_.attach(r, w, h, readableBakes_);
    // A second core draws half of a large batch of the compositor's own work.
    pixelJobs_.setThreads(readableBakes_ ? PixelJobs::available() : 1);
    wholeNext_ = true;
}

bool SdlRenderer::makeSoftwareFrame(int w, int h, SDL_Surface*& surface, SDL_Renderer*& renderer) {
    // Zeroed pixels of a fresh mapping, not yet touched (SDL's own surfaces are cleared page by
    // page, 7-10 ms of page faults at 1536 x 2048): the surface then owns and frees them.
    void* pixels = SDL_calloc(static_cast<size_t>(w) * h, 4);
    if (!pixels) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_free(pixels);
        return false;
    }
    s->flags &= ~SDL_PREALLOC;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return false;
    }
    surface = s, renderer = r;
    return true;
}

void SdlRenderer::detach() {
    if (!sdl_) return;
    pixelJobs_.run();
    clearTargets();
    bakes_.clear();
    Texture2D::forgetRenderer(sdl_);
    SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
}

void SdlRenderer::setFrameSizePx(int w, int h) {
    if (frame_.width == w && frame_.height == h) return;
    pixelJobs_.run();
    clearTargets();
    frame_ = Size(static_cast<float>(w), static_cast<float>(h));
    bakes_.attach(sdl_, w, h, readableBakes_);
    wholeNext_ = true;
}

void SdlRenderer::setPartialRedrawEnabled(bool on) {
    dropPicture();
    partial_ = on;
    wholeNext_ = true;
    layerValid_ = false;
}

void SdlRenderer::setBakingEnabled(bool on) {
    dropPicture();
    baking_ = on;
    wholeNext_ = true;
    layerValid_ = false;
}

void SdlRenderer::clearTargets() {
    for (MaskLevel& m : masks_)
        for (SDL_Texture* t : {m.in, m.out, m.saved})
            if (t) SDL_DestroyTexture(t);
    masks_.clear();
    for (BinaryMask& b : binaryMasks_) {
        if (b.white) SDL_DestroyTexture(b.white);
        if (b.black) SDL_DestroyTexture(b.black);
    }
    binaryMasks_.clear();
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    dropPicture();
    layerValid_ = false;
    layerOps_.clear();
    ops_.clear(), lastOps_.clear();
    geo_.clear(), lastGeo_.clear();
    open_.clear();
    wholeNext_ = true;
}

AffineTransform SdlRenderer::pixelTransform(const AffineTransform& nodeToWorld) const {
    // Frame pixels are y up; SDL's are y down.
    const AffineTransform& v = designToFrame_;
    AffineTransform flipped{v.a, -v.b, v.c, -v.d, v.tx + pixelOffset_.x, frame_.height - v.ty - pixelOffset_.y};
    return flipped.concat(nodeToWorld);
}

SDL_Rect SdlRenderer::currentClip() const {
    if (scissors_.empty()) return kNoClip;
    const Scissor& s = scissors_.back();
    return {s.x0, s.y0, std::max(0, s.x1 - s.x0), std::max(0, s.y1 - s.y0)};
}

SDL_Rect SdlRenderer::clipped(const SDL_Rect& box, const SDL_Rect& clip) const {
    SDL_Rect r = intersect(box, {0, 0, static_cast<int>(frame_.width), static_cast<int>(frame_.height)});
    return hasClip(clip) ? intersect(r, clip) : r;
}

// ---- recording ----

void SdlRenderer::beginFrame(const Color4B& clear) {
    if (!sdl_) return;
    if (!fixedView_) pullDirectorView();
    clear_ = clear;
    ops_.clear();
    geo_.clear();
    open_.clear();
    scissors_.clear();
    pixelOffset_ = Vec2();
    offsetStack_.clear();
}

void SdlRenderer::record(DrawOp& op) {
    if (preparing_) {
        // Ahead of the frame: only the bake this copy will want.
        const bool plain = op.src.w == op.dst.w && op.src.h == op.dst.h && !op.flip && white(op.color);
        if (op.kind == DrawOp::Kind::Copy && !plain && baking_ && software_) {
            const BakeCache::Key k{op.textureId, op.src, op.dst.w, op.dst.h, op.color, op.flip};
            if (bakes_.isKept(k) || takeBakeBudget(static_cast<long>(op.dst.w) * op.dst.h)) bakes_.bake(k, op.texture, true);
        }
        return;
    }
    if (inStencil()) {
        op.inMask = true;
        op.clipSensitive = false;  // drawn whole into its mask
    }
    ops_.push_back(op);
}

void SdlRenderer::recordGeometry(DrawOp& op, const SDL_Vertex* v, int count, const int* idx, int indexCount) {
    if (preparing_) return;
    op.kind = DrawOp::Kind::Geometry;
    op.firstVertex = static_cast<uint32_t>(geo_.vertices.size());
    op.vertexCount = static_cast<uint32_t>(count);
    op.firstIndex = static_cast<uint32_t>(geo_.indices.size());
    op.indexCount = static_cast<uint32_t>(indexCount);
    op.box = clipped(vertexBox(v, count), op.clip);
    if (!nonEmpty(op.box) && !inStencil()) return;
    geo_.vertices.insert(geo_.vertices.end(), v, v + count);
    geo_.indices.insert(geo_.indices.end(), idx, idx + indexCount);
    record(op);
}

void SdlRenderer::drawQuad(const AffineTransform& nodeToWorld, const TexQuad& q) {
    if (!sdl_) return;
    if (!preparing_) ++stats_.quads;
    Texture2D* tex = q.texture;
    const Color4B& color = q.color;
    const bool onDemand = tex && tex->bandsOnDemand();
    // Ahead of the frame a copy whose tiles are still to come waits for them (they come within
    // the preparation's budget), rather than reading them now; one still transparent too,
    // since it is about to fade in.
    if (preparing_ && onDemand && !prepareBands(*tex, q.src)) return;
    // Invisible content draws nothing; in a stencil its shape still counts.
    if (color.a == 0 && q.blend == BlendMode::Normal && !inStencil()) return;
    SDL_Texture* st = tex ? (onDemand ? bandsPending() : tex->textureFor(sdl_)) : nullptr;
    if (tex && !st) return;
    if (preparing_ && !preparingBakes_) return;  // the upload was all that was wanted

    DrawOp op;
    op.texture = st;
    op.source = tex;
    op.textureId = tex ? tex->uploadId(sdl_) : 0;
    op.clip = currentClip();
    op.color = {color.r, color.g, color.b, color.a};

    AffineTransform m = pixelTransform(nodeToWorld);
    const Rect& l = q.local;
    bool axisAligned = std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d < 0;
    if (fastPath_ && axisAligned && !q.rotated) {
        const float fx0 = m.a * l.getMinX() + m.tx, fx1 = m.a * l.getMaxX() + m.tx;
        const float fy0 = m.d * l.getMaxY() + m.ty, fy1 = m.d * l.getMinY() + m.ty;
        op.dst = {roundi(fx0), roundi(fy0), roundi(fx1) - roundi(fx0), roundi(fy1) - roundi(fy0)};
        if (op.dst.w <= 0 || op.dst.h <= 0) return;
        op.box = clipped(op.dst, op.clip);
        if (!nonEmpty(op.box) && !inStencil()) return;
        ++stats_.fastQuads;
        if (st) {
            op.kind = DrawOp::Kind::Copy;
            op.src = copySource(*tex, q.src, fx0, fy0, fx1, fy1, op.dst);
            op.flip = static_cast<uint8_t>((q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0));
            // An opaque copy over anything is the copy itself: skip the blending work.
            bool opaque = q.blend == BlendMode::Normal && color.a == 255 && (q.opaque || tex->isOpaque());
            op.blend = opaque ? SDL_BLENDMODE_NONE : sdlBlend(q.blend);
            const bool scaled = op.src.w != op.dst.w || op.src.h != op.dst.h;
            const bool baked = baking_ && software_ && op.dst.w <= frame_.width && op.dst.h <= frame_.height;
            // SDL's software scaling starts its sampling where a clip cuts the copy.
            op.clipSensitive = software_ && (scaled || op.flip) && !baked;
            if (tex->bandCount() > 1) {
                recordBanded(op, *tex);
                return;
            }
        } else {
            op.kind = DrawOp::Kind::Fill;
            bool opaque = q.blend == BlendMode::Normal && color.a == 255;
            op.blend = opaque ? SDL_BLENDMODE_NONE : sdlBlend(q.blend);
        }
        record(op);
        return;
    }

    // Corners in node space: bottom-left, bottom-right, top-left, top-right.
    Vec2 corners[4] = {{l.getMinX(), l.getMinY()}, {l.getMaxX(), l.getMinY()},
                       {l.getMinX(), l.getMaxY()}, {l.getMaxX(), l.getMaxY()}};
    Vec2 uv[4];
    if (st) {
        float iw = 1.0f / tex->getPixelsWide(), ih = 1.0f / tex->getPixelsHigh();
        float sx0 = q.src.getMinX() * iw, sx1 = q.src.getMaxX() * iw;
        float sy0 = q.src.getMinY() * ih, sy1 = q.src.getMaxY() * ih;
        // Image corners as stored: top-left, top-right, bottom-left, bottom-right.
        Vec2 tl{sx0, sy0}, tr{sx1, sy0}, bl{sx0, sy1}, br{sx1, sy1};
        if (q.rotated) {
            // Turned clockwise: the image's top-left sits at the region's top-right.
            Vec2 itl = tr, itr = br, ibl = tl, ibr = bl;
            tl = itl, tr = itr, bl = ibl, br = ibr;
        }
        if (q.flipX) std::swap(tl, tr), std::swap(bl, br);
        if (q.flipY) std::swap(tl, bl), std::swap(tr, br);
        uv[0] = bl, uv[1] = br, uv[2] = tl, uv[3] = tr;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = m.apply(corners[i]);
        v[i].position = {p.x, p.y};
        v[i].color = {color.r, color.g, color.b, color.a};
        v[i].tex_coord = {uv[i].x, uv[i].y};
    }
    if (st && tex->bandCount() > 1 && !toBand(op, *tex, v, 4)) return;
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    op.blend = sdlBlend(q.blend);
    op.color = kWhite;
    stats_.triangles += 2;
    if (q.rotated) {
        // SDL's software renderer turns a textured two-triangle rectangle into a copy and
        // takes turned texture coordinates for a flip; one triangle at a time avoids that.
        DrawOp second = op;
        recordGeometry(op, v, 4, idx, 3);
        recordGeometry(second, v, 4, idx + 3, 3);
        return;
    }
    // An upright textured rectangle SDL turns into a (scaled) copy.
    const bool upright = (std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f) || (std::fabs(m.a) < 1e-5f && std::fabs(m.d) < 1e-5f);
    op.clipSensitive = software_ && st && upright;
    recordGeometry(op, v, 4, idx, 6);
}

void SdlRenderer::recordBanded(DrawOp& op, Texture2D& tex) {
    int left = 0, top = 0;
    uint64_t id = 0;
    if (SDL_Texture* tile = tex.tileFor(sdl_, op.src.x, op.src.x + op.src.w, op.src.y, op.src.y + op.src.h, left, top, id)) {
        op.texture = tile, op.textureId = id, op.srcLeft = left, op.srcTop = top;
        op.src.x -= left, op.src.y -= top;
        record(op);
        return;
    }
    // A region across a cut (not an atlas frame): one copy a tile, the pixels shared out.
    const DrawOp whole = op;
    const int s0 = whole.src.y, s1 = whole.src.y + whole.src.h;
    const int c0 = whole.src.x, c1 = whole.src.x + whole.src.w;
    const bool flipV = whole.flip & SDL_FLIP_VERTICAL, flipH = whole.flip & SDL_FLIP_HORIZONTAL;
    // Where source pixel `at` of a span lands in the destination's span, mirrored or not.
    auto place = [](int at, int from, int n, int dn, bool mirrored) {
        const int d = static_cast<int>(std::lround(static_cast<double>(at - from) * dn / n));
        return mirrored ? dn - d : d;
    };
    for (int b = tex.bandOfRow(std::max(0, s0)); b < tex.bandCount() && tex.bandTop(b) < s1; ++b) {
        const int p0 = std::max(s0, tex.bandTop(b)), p1 = std::min(s1, tex.bandBottom(b));
        if (p1 <= p0) continue;
        int d0 = place(p0, s0, whole.src.h, whole.dst.h, flipV), d1 = place(p1, s0, whole.src.h, whole.dst.h, flipV);
        if (d1 < d0) std::swap(d0, d1);
        for (int t = tex.tileAt(b, std::max(0, c0)); t < tex.tileCount() && tex.tileRect(t).band == b && tex.tileRect(t).x0 < c1; ++t) {
            const Texture2D::TileRect tr = tex.tileRect(t);
            const int q0 = std::max(c0, tr.x0), q1 = std::min(c1, tr.x1);
            if (q1 <= q0) continue;
            int e0 = place(q0, c0, whole.src.w, whole.dst.w, flipH), e1 = place(q1, c0, whole.src.w, whole.dst.w, flipH);
            if (e1 < e0) std::swap(e0, e1);
            DrawOp part = whole;
            part.src = {q0, p0, q1 - q0, p1 - p0};
            part.dst = {whole.dst.x + e0, whole.dst.y + d0, e1 - e0, d1 - d0};
            if (part.dst.w <= 0 || part.dst.h <= 0) continue;
            part.box = clipped(part.dst, part.clip);
            part.clipSensitive = software_;  // split scaling is not SDL's own
            if (SDL_Texture* tile = tex.tileFor(sdl_, q0, q1, p0, p1, left, top, id)) {
                part.texture = tile, part.textureId = id, part.srcLeft = left, part.srcTop = top;
                part.src.x -= left, part.src.y -= top;
                if (nonEmpty(part.box) || inStencil()) record(part);
            }
        }
    }
}

bool SdlRenderer::prepareFrames(const std::vector<const SpriteFrame*>& frames) {
    if (!sdl_ || frames.empty()) return true;
    prepareReady_ = true;
    for (const SpriteFrame* f : frames) {
        Texture2D* t = f ? f->getTexture() : nullptr;
        if (!t) continue;
        // As a first draw would: a sheet kept in tiles asks for the frame's tiles, any other
        // goes up whole.
        if (t->bandsOnDemand()) prepareBands(*t, f->getRectInPixels(), true);
        else t->textureFor(sdl_);
    }
    // Read on a worker: a frame here only uploads what has been read.
    const bool loaded = Texture2D::loadWantedAhead(sdl_, kPrepareBytes);
    return loaded && prepareReady_;
}

bool SdlRenderer::finishPrepare() { return Texture2D::loadWanted(sdl_, prepareBudget_); }

SDL_Texture* SdlRenderer::bandsPending() {
    // Stands for a sheet whose tiles come as its copies are recorded (recordBanded, toBand
    // put the tile in its place); never given to SDL.
    static int placeholder;
    return reinterpret_cast<SDL_Texture*>(&placeholder);
}

bool SdlRenderer::prepareBands(Texture2D& tex, const Rect& image, bool ahead) {
    // The pixel a copy may read past its region counts too.
    const float kx = tex.getStoredScaleX(), ky = tex.getStoredScaleY();
    const int x0 = std::max(0, static_cast<int>(std::floor(image.getMinX() * kx)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(image.getMinY() * ky)) - 1);
    const int x1 = std::min(tex.getStoredWidth(), static_cast<int>(std::ceil(image.getMaxX() * kx)) + 1);
    const int y1 = std::min(tex.getStoredHeight(), static_cast<int>(std::ceil(image.getMaxY() * ky)) + 1);
    if (tex.prepareRegion(sdl_, x0, y0, x1, y1, ahead)) return true;
    prepareReady_ = false;
    return false;
}

bool SdlRenderer::toBand(DrawOp& op, Texture2D& tex, SDL_Vertex* v, int count) {
    const float W = static_cast<float>(tex.getStoredWidth()), H = static_cast<float>(tex.getStoredHeight());
    float u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
    for (int i = 0; i < count; ++i) {
        u0 = std::min(u0, v[i].tex_coord.x), u1 = std::max(u1, v[i].tex_coord.x);
        v0 = std::min(v0, v[i].tex_coord.y), v1 = std::max(v1, v[i].tex_coord.y);
    }
    const int x0 = static_cast<int>(std::floor(u0 * W)), x1 = static_cast<int>(std::ceil(u1 * W));
    const int y0 = static_cast<int>(std::floor(v0 * H)), y1 = static_cast<int>(std::ceil(v1 * H));
    int left = 0, top = 0;
    uint64_t id = 0;
    SDL_Texture* tile = tex.tileFor(sdl_, x0, x1, y0, y1, left, top, id);
    if (!tile) {
        // Across a cut: the tile of the middle, its edge pixels stretched (no atlas frame does this).
        const int b = tex.bandOfRow(std::max(0, (y0 + y1) / 2));
        const Texture2D::TileRect mid = tex.tileRect(tex.tileAt(b, std::max(0, (x0 + x1) / 2)));
        tile = tex.tileFor(sdl_, mid.x0, mid.x0 + 1, mid.y0, mid.y0 + 1, left, top, id);
        if (!tile) return false;
    }
    const Texture2D::TileRect tr = tex.tileRect(tex.tileAt(tex.bandOfRow(top), left));
    const float tileW = static_cast<float>(tr.x1 - tr.x0), tileH = static_cast<float>(tr.y1 - tr.y0);
    for (int i = 0; i < count; ++i) {
        v[i].tex_coord.x = std::clamp((v[i].tex_coord.x * W - left) / tileW, 0.0f, 1.0f);
        v[i].tex_coord.y = std::clamp((v[i].tex_coord.y * H - top) / tileH, 0.0f, 1.0f);
    }
    op.texture = tile, op.textureId = id, op.srcLeft = left, op.srcTop = top;
    return true;
}

void SdlRenderer::drawTriangles(const AffineTransform& nodeToWorld, Texture2D* texture,
                                const Vertex* in, int count, const int* indices, int indexCount,
                                BlendMode blend) {
    if (!sdl_ || count <= 0 || indexCount <= 0) return;
    const bool onDemand = texture && texture->bandsOnDemand();
    SDL_Texture* st = texture ? (onDemand ? bandsPending() : texture->textureFor(sdl_)) : nullptr;
    if (texture && !st) return;
    if (preparing_ && onDemand) {
        float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
        for (int i = 0; i < count; ++i) {
            u0 = std::min(u0, in[i].uv.x), u1 = std::max(u1, in[i].uv.x);
            v0 = std::min(v0, in[i].uv.y), v1 = std::max(v1, in[i].uv.y);
        }
        const float w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
        prepareBands(*texture, Rect(u0 * w, v0 * h, (u1 - u0) * w, (v1 - v0) * h));
    }
    if (preparing_) return;
    AffineTransform m = pixelTransform(nodeToWorld);
    std::vector<SDL_Vertex>& v = scratchVertices_;
    v.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec2 p = m.apply(in[i].pos);
        v[i].position = {p.x, p.y};
        v[i].color = {in[i].color.r, in[i].color.g, in[i].color.b, in[i].color.a};
        v[i].tex_coord = {in[i].uv.x, in[i].uv.y};
    }
    stats_.triangles += indexCount / 3;
    DrawOp op;
    op.texture = st;
    op.source = texture;
    op.textureId = texture ? texture->uploadId(sdl_) : 0;
    op.blend = sdlBlend(blend);
    op.clip = currentClip();
    if (st && texture->bandCount() > 1 && !toBand(op, *texture, v.data(), count)) return;
    // Two of the triangles may make an upright rectangle, which SDL copies instead.
    op.clipSensitive = software_ && st && indexCount >= 6;
    recordGeometry(op, v.data(), count, indices, indexCount);
}

void SdlRenderer::pushScissor(const AffineTransform& nodeToWorld, const Rect& local) {
    if (!sdl_ || preparing_) return;
    AffineTransform m = pixelTransform(nodeToWorld);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 p : {Vec2(local.getMinX(), local.getMinY()), Vec2(local.getMaxX(), local.getMinY()),
                   Vec2(local.getMinX(), local.getMaxY()), Vec2(local.getMaxX(), local.getMaxY())}) {
        Vec2 q = m.apply(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    Scissor s{roundi(x0), roundi(y0), roundi(x1), roundi(y1)};
    if (!scissors_.empty()) {
        const Scissor& o = scissors_.back();
        s = {std::max(s.x0, o.x0), std::max(s.y0, o.y0), std::min(s.x1, o.x1), std::min(s.y1, o.y1)};
    }
    scissors_.push_back(s);
}

void SdlRenderer::popScissor() {
    if (!sdl_ || preparing_ || scissors_.empty()) return;
    scissors_.pop_back();
}

void SdlRenderer::beginClip() {
    if (!sdl_ || preparing_) return;
    ++stats_.clips;
    // A clip inside a stencil adds to the stencil's shape as it is.
    if (inStencil()) return;
    open_.push_back({ops_.size(), ops_.size(), false});
}

void SdlRenderer::beginClipStencil(float) {
    if (!sdl_ || preparing_ || open_.empty() || open_.back().inStencil) return;
    open_.back().stencilStart = ops_.size();
    open_.back().inStencil = true;
}

void SdlRenderer::endClip(float alphaThreshold, bool inverted) {
    if (!sdl_ || preparing_ || open_.empty()) return;
    OpenClip c = open_.back();
    open_.pop_back();
    if (!c.inStencil) c.stencilStart = ops_.size();
    const size_t content = c.contentStart, stencil = c.stencilStart, end = ops_.size();
    const int threshold = alphaThreshold >= 1 ? -1 : static_cast<int>(std::clamp(alphaThreshold, 0.0f, 1.0f) * 255.0f);
    SDL_Rect region{0, 0, 0, 0};
    size_t shapes = 0;
    for (size_t i = stencil; i < end; ++i)
        if (nonEmpty(ops_[i].box)) region = unite(region, ops_[i].box), ++shapes;
    // The content's ops narrowed to a rectangle; those left with nothing go.
    auto keepWithin = [&](const SDL_Rect& r) {
        for (size_t i = content; i < stencil; ++i) {
            DrawOp& op = ops_[i];
            op.box = intersect(op.box, r);
            op.clip = narrow(op.clip, r);
        }
    };
    if (shapes == 0) {
        // Nothing to clip against: an inverted clip shows everything, a plain one nothing.
        ops_.resize(inverted ? stencil : content);
        return;
    }
    if (!inverted && shapes == 1) {
        // One upright solid rectangle is a scissor: no masks at all.
        const DrawOp* only = nullptr;
        for (size_t i = stencil; i < end; ++i)
            if (nonEmpty(ops_[i].box)) only = &ops_[i];
        SDL_Rect rect;
        bool solid = false;
        if (only->kind == DrawOp::Kind::Fill) solid = threshold < 0 || only->color.a > threshold;
        else if (only->kind == DrawOp::Kind::Copy) solid = !only->flip && (threshold < 0 || only->blend == SDL_BLENDMODE_NONE);
        if (solid) {
            rect = only->box;
        } else if (only->kind == DrawOp::Kind::Geometry && (threshold < 0 || !only->texture) &&
                   isPixelRectangle(&geo_.vertices[only->firstVertex], static_cast<int>(only->vertexCount), rect)) {
            rect = clipped(rect, only->clip);
            solid = true;
        }
        if (solid) {
            ops_.resize(stencil);
            keepWithin(rect);
            return;
        }
    }
    if (!inverted) keepWithin(region);
    DrawOp group;
    group.kind = DrawOp::Kind::MaskBegin;
    group.box = region;
    group.threshold = alphaThreshold;
    group.inverted = inverted;
    group.depth = static_cast<int>(open_.size());
    DrawOp middle = group, last = group;
    middle.kind = DrawOp::Kind::MaskContent;
    last.kind = DrawOp::Kind::MaskEnd;
    std::vector<DrawOp> ordered;
    ordered.reserve(end - content + 3);
    ordered.push_back(group);
    ordered.insert(ordered.end(), ops_.begin() + static_cast<long>(stencil), ops_.end());
    ordered.push_back(middle);
    for (size_t i = content; i < stencil; ++i) {
        const DrawOp& op = ops_[i];
        const bool marker = op.kind == DrawOp::Kind::MaskBegin || op.kind == DrawOp::Kind::MaskContent ||
                            op.kind == DrawOp::Kind::MaskEnd;
        if (marker || op.inMask || nonEmpty(op.box)) ordered.push_back(op);
    }
    ordered.push_back(last);
    ops_.resize(content);
    ops_.insert(ops_.end(), ordered.begin(), ordered.end());
}

// ---- issuing ----

void SdlRenderer::endFrame() {
    if (!sdl_) return;
    while (!open_.empty()) endClip(1, false);
    scissors_.clear();
    dropHidden();
    issueFrame();
    ++stats_.framesDrawn;
    ++frameNo_;
    frameDone();
    lastOps_.swap(ops_);
    lastGeo_.vertices.swap(geo_.vertices);
    lastGeo_.indices.swap(geo_.indices);
    lastClear_ = clear_;
    Texture2D::frameDrawn(sdl_);
}

void SdlRenderer::dropHidden() {
    const size_t n = ops_.size();
    // Which group each op lies in: a group's begin for its end, and the nesting of every op.
    std::vector<size_t> beginOf(n, n);
    std::vector<int> depth(n, 0);
    std::vector<size_t> open;
    for (size_t i = 0; i < n; ++i) {
        if (ops_[i].kind == DrawOp::Kind::MaskEnd && !open.empty()) {
            beginOf[i] = open.back();
            open.pop_back();
        }
        depth[i] = static_cast<int>(open.size());
        if (ops_[i].kind == DrawOp::Kind::MaskBegin) open.push_back(i);
    }
    // Opaque steps outside groups overwrite every pixel of their box: the largest few found
    // so far, walking back from the end, hide whatever earlier lies wholly inside one.
    covers_.clear();
    auto hidden = [this](const SDL_Rect& box) { return covered(box); };
    auto addCover = [this](const SDL_Rect& box) {
        constexpr size_t kCovers = 8;
        if (covers_.size() < kCovers) {
            covers_.push_back(box);
            return;
        }
        auto smallest = std::min_element(covers_.begin(), covers_.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
            return int64_t(a.w) * a.h < int64_t(b.w) * b.h;
        });
        if (int64_t(smallest->w) * smallest->h < int64_t(box.w) * box.h) *smallest = box;
    };
    std::vector<uint8_t> drop(n, 0);
    for (size_t k = n; k-- > 0;) {
        DrawOp& op = ops_[k];
        if (op.kind == DrawOp::Kind::MaskEnd && depth[k] == 0 && beginOf[k] < n) {
            // A whole group under a cover goes, masks and all.
            const size_t b = beginOf[k];
            SDL_Rect all = ops_[b].box;
            for (size_t i = b + 1; i < k; ++i)
                if (!ops_[i].inMask) all = unite(all, ops_[i].box);
            if (nonEmpty(all) && hidden(all)) std::fill(drop.begin() + static_cast<long>(b), drop.begin() + static_cast<long>(k) + 1, 1);
            continue;
        }
        const bool leaf = op.kind == DrawOp::Kind::Copy || op.kind == DrawOp::Kind::Fill || op.kind == DrawOp::Kind::Geometry;
        if (!leaf || op.inMask || drop[k]) continue;
        if (hidden(op.box)) {
            drop[k] = 1;
            continue;
        }
        if (depth[k] == 0 && op.blend == SDL_BLENDMODE_NONE && op.kind != DrawOp::Kind::Geometry && nonEmpty(op.box))
            addCover(op.box);
    }
    size_t w = 0;
    for (size_t i = 0; i < n; ++i)
        if (!drop[i]) ops_[w++] = ops_[i];
    ops_.resize(w);
}

bool SdlRenderer::covered(const SDL_Rect& r) const {
    return std::any_of(covers_.begin(), covers_.end(), [&r](const SDL_Rect& c) { return contains(c, r); });
}

void SdlRenderer::issueFrame() {
    SDL_Texture* target = frameTarget();
    const int W = static_cast<int>(frame_.width), H = static_cast<int>(frame_.height);
    const SDL_Rect whole{0, 0, W, H};
    const bool sameClear = clear_.r == lastClear_.r && clear_.g == lastClear_.g && clear_.b == lastClear_.b &&
                           clear_.a == lastClear_.a;
    bool full = !partial_ || wholeNext_ || target != lastTarget_ || !sameClear;
    // The target still shows the last frame, clear and all.
    const bool lastShown = !full;
    RedrawPlan plan;
    ShiftPlan shift;
    if (!full) {
        plan = planRedraw(changedBoxes(lastOps_, lastGeo_, ops_, geo_), uncutBoxes(ops_), W, H);
        full = plan.full;
        // Scrolled: the last frame's pixels moved, and only what that leaves wrong drawn.
        // Moving a row costs about a fifth of drawing it again.
        const int64_t planned = full ? int64_t(W) * H : pixelsOf(plan.rects);
        if (planned > int64_t(W) * H / 4 && target == nullptr && frameSurface()) {
            shift = planShift(lastOps_, lastGeo_, ops_, geo_);
            if (shift.ok) {
                RedrawPlan rest = planRedraw(shift.redraw, uncutBoxes(ops_), W, H);
                shift.ok = !rest.full && pixelsOf(rest.rects) + int64_t(shift.kept.w) * shift.kept.h / 5 < planned;
                if (shift.ok) plan = rest, full = false;
            }
        }
    }
    // SDL's own target state may have moved (the window presents between frames).
    bound_ = reinterpret_cast<SDL_Texture*>(~uintptr_t(0));
    bind(target);
    const SDL_Color clear{clear_.r, clear_.g, clear_.b, clear_.a};
    // The kept layer stands for the first steps when this frame begins with them.
    if (!sameClear || target != lastTarget_) layerValid_ = false;
    const size_t base = layerValid_ && commonPrefix(layerOps_, layerGeo_, ops_, geo_) == layerOps_.size() ? layerOps_.size() : 0;
    if (full && issueFromPicture()) {
        ++stats_.partialFrames;
    } else if (full) {
        setClip(kNoClip);
        size_t from = base;
        if (base) {
            copy(layer_, whole, whole, SDL_BLENDMODE_NONE, kWhite);
        } else {
            from = lastShown ? keepLayer(true) : 0;
            if (!from) {
                // Under an opaque step as large as the frame the clear would never show.
                if (!covered(whole)) fillRect(whole, clear, SDL_BLENDMODE_NONE);
                from = keepLayer(false);
            }
        }
        issueRange(from, ops_.size(), nullptr);
        stats_.redrawnPixels += static_cast<uint64_t>(W) * H;
        changedRects_.assign(1, whole);
    } else if (!plan.rects.empty()) {
        changedRects_ = plan.rects;
        if (shift.ok) {
            moveRows(shift.kept, shift.dy);
            changedRects_.push_back(shift.kept);
            ++stats_.shiftedFrames;
        }
        for (const SDL_Rect& r : plan.rects) {
            setClip(r);
            if (base) copy(layer_, r, r, SDL_BLENDMODE_NONE, kWhite);
            else if (!covered(r)) fillRect(r, clear, SDL_BLENDMODE_NONE);
            stats_.redrawnPixels += static_cast<uint64_t>(r.w) * r.h;
        }
        issueRange(base, ops_.size(), &plan.rects);
        ++stats_.partialFrames;
    } else {
        changedRects_.clear();
        ++stats_.partialFrames;
    }
    setClip(kNoClip);
    pixelJobs_.run();
    SDL_RenderFlush(sdl_);
    if (baking_ && software_) bakes_.endFrame();
    // Binary stencil masks nobody drew for a while go.
    for (auto it = binaryMasks_.begin(); it != binaryMasks_.end();) {
        if (it->lastFrame + 600 < frameNo_) {
            if (it->white) SDL_DestroyTexture(it->white);
            if (it->black) SDL_DestroyTexture(it->black);
            it = binaryMasks_.erase(it);
        } else {
            ++it;
        }
    }
    // A picture nobody showed for ten seconds is not worth its memory.
    if ((picture_ || spareTexture_) && pictureFrame_ + 600 < frameNo_) dropPicture();
    wholeNext_ = false;
    lastTarget_ = target;
}

void SdlRenderer::moveRows(const SDL_Rect& kept, int dy) {
    pixelJobs_.run();
    setClip(kNoClip);
    SDL_Rect at;
    uint32_t* px = directTarget(kept, at);
    if (!px || !sameRect(at, kept)) return;
    const int pitch = frameSurface()->pitch;
    auto row = [&](int y) { return reinterpret_cast<uint8_t*>(px) + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(kept.x) * 4; };
    const size_t bytes = static_cast<size_t>(kept.w) * 4;
    // Each row read before the move overwrites it. Moved down, whole rows go dy at a time
    // from the bottom, each band in one forward copy (faster than row by row backwards).
    if (dy > 0 && bytes == static_cast<size_t>(pitch))
        for (int end = kept.y + kept.h; end > kept.y; end -= dy) {
            const int from = std::max(kept.y, end - dy);
            std::memmove(row(from), row(from - dy), bytes * static_cast<size_t>(end - from));
        }
    else if (dy > 0)
        for (int y = kept.y + kept.h - 1; y >= kept.y; --y) std::memmove(row(y), row(y - dy), bytes);
    else
        for (int y = kept.y; y < kept.y + kept.h; ++y) std::memmove(row(y), row(y - dy), bytes);
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Move;
        call.src = SDL_Rect{kept.x, kept.y - dy, kept.w, kept.h};
        call.dst = kept;
        log_->push_back(std::move(call));
    }
}

bool SdlRenderer::issueFromPicture() {
    if (!pictureValid_ || !picture_ || !sameColor(clear_, pictureClear_)) return false;
    const int W = static_cast<int>(frame_.width), H = static_cast<int>(frame_.height);
    const RedrawPlan plan = planRedraw(changedBoxes(pictureOps_, pictureGeo_, ops_, geo_), uncutBoxes(ops_), W, H);
    if (plan.full) {
        // The scene it was drawn for showed differently (or another one came): no use now.
        dropPicture(true);
        return false;
    }
    setClip(kNoClip);
    const SDL_Rect whole{0, 0, W, H};
    copy(picture_, whole, whole, SDL_BLENDMODE_NONE, kWhite);
    issueRects(plan.rects);
    // Shown: the frame target holds it now.
    dropPicture(true);
    return true;
}

void SdlRenderer::issueRects(const std::vector<SDL_Rect>& rects) {
    const SDL_Color clear{clear_.r, clear_.g, clear_.b, clear_.a};
    for (const SDL_Rect& r : rects) {
        setClip(r);
        if (!covered(r)) fillRect(r, clear, SDL_BLENDMODE_NONE);
        stats_.redrawnPixels += static_cast<uint64_t>(r.w) * r.h;
    }
    issueRange(0, ops_.size(), &rects);
    setClip(kNoClip);
}

bool SdlRenderer::preparePicture(Node& root, int bands) {
    // Without partial redraw every frame is drawn whole, and so is a scene's first.
    if (!sdl_ || !partial_) return true;
    const Color4B clear = Director::getInstance()->getClearColor();
    beginFrame(clear);
    root.visit(*this, AffineTransform(), true);
    while (!open_.empty()) endClip(1, false);
    scissors_.clear();
    dropHidden();
    const int W = static_cast<int>(frame_.width), H = static_cast<int>(frame_.height);
    if (!picture_ || !sameColor(clear, pictureClear_) || !sameSteps(pictureOps_, pictureGeo_, ops_, geo_)) {
        pictureValid_ = false;
        pictureBandsDone_ = 0;
        pictureBands_ = std::max(1, bands);
        pictureOps_ = ops_;
        pictureGeo_ = geo_;
        pictureClear_ = clear;
        reservePicture();
    }
    if (picture_ && !pictureValid_) {
        const int y0 = H * pictureBandsDone_ / pictureBands_, y1 = H * (pictureBandsDone_ + 1) / pictureBands_;
        // The band and whatever a clip must not cut across it; never the whole frame at once.
        const RedrawPlan plan = planRedraw({SDL_Rect{0, y0, W, y1 - y0}}, uncutBoxes(ops_), W, H, 32, 2.0f);
        drawingPicture_ = true;
        bound_ = reinterpret_cast<SDL_Texture*>(~uintptr_t(0));
        bind(picture_);
        issueRects(plan.rects);
        SDL_RenderFlush(sdl_);
        bind(frameTarget());
        drawingPicture_ = false;
        pictureValid_ = ++pictureBandsDone_ >= pictureBands_;
        pictureFrame_ = frameNo_;
    }
    ops_.clear();
    geo_.clear();
    return pictureValid_ || !picture_;
}

void SdlRenderer::reservePicture() {
    if (!sdl_ || !partial_) return;
    if (!picture_) picture_ = std::exchange(spareTexture_, nullptr);
    const int W = static_cast<int>(frame_.width), H = static_cast<int>(frame_.height);
    if (!picture_) picture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
    pictureFrame_ = frameNo_;  // let go like a picture if nothing is drawn into it
}

void SdlRenderer::reserveLayer() {
    if (!sdl_ || !partial_ || layer_) return;
    // Over a frame of ours the layer is read back into: a streaming texture.
    const bool direct = frameSurface() != nullptr;
    layer_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, direct ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET,
                               static_cast<int>(frame_.width), static_cast<int>(frame_.height));
}

void SdlRenderer::dropPicture(bool keepTexture) {
    if (keepTexture && picture_ && !spareTexture_) spareTexture_ = picture_;
    else if (picture_) SDL_DestroyTexture(picture_);
    if (!keepTexture && spareTexture_) SDL_DestroyTexture(spareTexture_), spareTexture_ = nullptr;
    picture_ = nullptr;
    pictureValid_ = false;
    pictureBandsDone_ = 0;
    pictureOps_.clear();
    pictureGeo_.clear();
}

size_t SdlRenderer::commonPrefix(const std::vector<DrawOp>& a, const DrawGeometry& ga, const std::vector<DrawOp>& b,
                                 const DrawGeometry& gb) const {
    size_t k = 0;
    while (k < a.size() && k < b.size() && sameOp(a[k], ga, b[k], gb)) ++k;
    // A group is kept whole or not at all.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i < k; ++i) {
        if (b[i].kind == DrawOp::Kind::MaskBegin) ++depth;
        else if (b[i].kind == DrawOp::Kind::MaskEnd) --depth;
        if (depth == 0) cut = i + 1;
    }
    return cut;
}

size_t SdlRenderer::keepLayer(bool fromTarget) {
    // Worth it when a whole frame is drawn again over the same first steps as the frame before
    // (a fade or a dialog over a still scene), and those steps cost more than copying a frame.
    if (!partial_) return 0;
    const size_t k = commonPrefix(lastOps_, lastGeo_, ops_, geo_);
    if (k == 0) return 0;
    // Rough nanoseconds a pixel on SDL's software blitters.
    double cost = 0;
    for (size_t i = 0; i < k; ++i) {
        const DrawOp& op = ops_[i];
        const double area = static_cast<double>(op.box.w) * op.box.h;
        const bool none = op.blend == SDL_BLENDMODE_NONE;
        if (op.kind == DrawOp::Kind::Fill) cost += area * (none ? 0.2 : 2.2);
        else if (op.kind == DrawOp::Kind::Copy) cost += area * ((none ? 0.3 : 1.5) + (op.src.w != op.dst.w || op.src.h != op.dst.h || !white(op.color) || op.flip ? 2.5 : 0));
        else if (op.kind == DrawOp::Kind::Geometry) cost += area * 20;
        else if (op.kind == DrawOp::Kind::MaskBegin) cost += area * 15;
    }
    const double frame = static_cast<double>(frame_.width) * frame_.height;
    if (cost < frame * 1.0) return 0;
    // Over a frame of ours the layer is read back into, so the compositor copies it out again.
    const bool direct = frameSurface() != nullptr;
    // The target shows the last frame: where its later steps drew, those first steps alone are
    // drawn again (unless that is most of the frame), and the picture is the layer.
    RedrawPlan restore;
    if (fromTarget && k < lastOps_.size()) {
        std::vector<SDL_Rect> later;
        for (size_t i = k; i < lastOps_.size(); ++i)
            if (!lastOps_[i].inMask && nonEmpty(lastOps_[i].box)) later.push_back(lastOps_[i].box);
        std::vector<DrawOp> first(ops_.begin(), ops_.begin() + static_cast<long>(k));
        restore = planRedraw(later, uncutBoxes(first), static_cast<int>(frame_.width), static_cast<int>(frame_.height));
        if (restore.full) return 0;
    }
    reserveLayer();
    if (!layer_) return 0;
    SDL_Texture* target = bound_;
    if (!fromTarget) {
        issueRange(0, k, nullptr);
    } else if (!restore.rects.empty()) {
        const SDL_Color clear{clear_.r, clear_.g, clear_.b, clear_.a};
        for (const SDL_Rect& r : restore.rects) {
            setClip(r);
            fillRect(r, clear, SDL_BLENDMODE_NONE);
        }
        issueRange(0, k, &restore.rects);
        setClip(kNoClip);
    }
    const SDL_Rect whole{0, 0, static_cast<int>(frame_.width), static_cast<int>(frame_.height)};
    if (direct) {
        setClip(kNoClip);
        readBack(layer_, whole, whole);
    } else {
        bind(layer_);
        setClip(kNoClip);
        copy(target, whole, whole, SDL_BLENDMODE_NONE, kWhite);
        bind(target);
        setClip(kNoClip);
    }
    layerOps_.assign(ops_.begin(), ops_.begin() + static_cast<long>(k));
    layerGeo_ = geo_;
    layerValid_ = true;
    return k;
}

void SdlRenderer::issueRange(size_t from, size_t to, const std::vector<SDL_Rect>* rects) {
    for (size_t i = from; i < to;) {
        const DrawOp& op = ops_[i];
        if (op.kind == DrawOp::Kind::MaskBegin) {
            i = issueMaskGroup(i, rects);
            continue;
        }
        ++i;
        if (op.inMask || op.kind == DrawOp::Kind::MaskContent || op.kind == DrawOp::Kind::MaskEnd) continue;
        if (!rects) {
            issueOp(op, op.clip);
        } else if (op.clipSensitive) {
            // The plan keeps such an op wholly inside the region: drawn once, uncut.
            for (const SDL_Rect& r : *rects)
                if (overlaps(op.box, r)) {
                    issueOp(op, op.clip);
                    break;
                }
        } else {
            for (const SDL_Rect& r : *rects)
                if (overlaps(op.box, r)) issueOp(op, narrow(op.clip, r));
        }
    }
}

size_t SdlRenderer::issueMaskGroup(size_t begin, const std::vector<SDL_Rect>* rects) {
    const DrawOp g = ops_[begin];
    // The group's content marker and end, past any groups nested in its content.
    size_t middle = begin + 1;
    while (middle < ops_.size() && ops_[middle].kind != DrawOp::Kind::MaskContent) ++middle;
    size_t end = middle + 1;
    for (int depth = 0; end < ops_.size(); ++end) {
        if (ops_[end].kind == DrawOp::Kind::MaskBegin) ++depth;
        else if (ops_[end].kind == DrawOp::Kind::MaskEnd && depth-- == 0) break;
    }
    bool touched = !rects;
    if (rects)
        for (const SDL_Rect& r : *rects) touched |= overlaps(g.box, r);
    // While a scene's picture is drawn ahead, the picture is the frame (an SDL target).
    SDL_Texture* frame = drawingPicture_ ? picture_ : frameTarget();
    const bool direct = !drawingPicture_ && frameSurface() != nullptr;
    if (!touched || !nonEmpty(g.box) || (!frame && !direct)) {
        // Nothing of the region is drawn again: what lies outside it is drawn as it is.
        issueRange(middle + 1, end, rects);
        return end + 1;
    }
    const SDL_Rect R = g.box, local{0, 0, R.w, R.h};
    MaskLevel& level = maskLevel(g.depth, R.w, R.h);
    if (!level.in || !level.out || !level.saved) {
        issueRange(middle + 1, end, rects);
        return end + 1;
    }
    drawStencil(begin + 1, middle, g, level.in, true);
    drawStencil(begin + 1, middle, g, level.out, false);
    // What lies under the clip before its content.
    if (direct) {
        bind(frame);
        readBack(level.saved, R, local);
    } else {
        bind(level.saved);
        setClip(kNoClip);
        copy(frame, R, local, SDL_BLENDMODE_NONE, kWhite);
        bind(frame);
    }
    issueRange(middle + 1, end, rects);
    // The discarded part back: saved * discard + frame * keep (both masks are 0 or 255).
    SDL_Texture* discard = g.inverted ? level.in : level.out;
    SDL_Texture* keep = g.inverted ? level.out : level.in;
    bind(level.saved);
    setClip(kNoClip);
    copy(discard, local, local, SDL_BLENDMODE_MOD, kWhite);
    bind(frame);
    auto restore = [&](const SDL_Rect& clip) {
        setClip(clip);
        copy(keep, local, R, SDL_BLENDMODE_MOD, kWhite);
        copy(level.saved, local, R, SDL_BLENDMODE_ADD, kWhite);
    };
    if (!rects) {
        restore(R);
    } else {
        for (const SDL_Rect& r : *rects)
            if (overlaps(R, r)) restore(intersect(R, r));
    }
    return end + 1;
}

SdlRenderer::MaskLevel& SdlRenderer::maskLevel(int depth, int w, int h) {
    if (static_cast<int>(masks_.size()) <= depth) masks_.resize(static_cast<size_t>(depth) + 1);
    MaskLevel& m = masks_[static_cast<size_t>(depth)];
    if (m.in && m.w >= w && m.h >= h) return m;
    for (SDL_Texture* t : {m.in, m.out, m.saved})
        if (t) SDL_DestroyTexture(t);
    // Rounded up, so a region that grows a little does not make new targets every frame.
    m.w = std::max(m.w, (w + 63) / 64 * 64), m.h = std::max(m.h, (h + 63) / 64 * 64);
    auto make = [&] { return SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m.w, m.h); };
    m.in = make(), m.out = make(), m.saved = make();
    return m;
}

void SdlRenderer::drawStencil(size_t from, size_t to, const DrawOp& g, SDL_Texture* into, bool whiteIn) {
    const SDL_Rect R = g.box;
    const SDL_Color mark = whiteIn ? kWhite : kBlack, base = whiteIn ? kBlack : kWhite;
    const int threshold = g.threshold >= 1 ? -1 : static_cast<int>(std::clamp(g.threshold, 0.0f, 1.0f) * 255.0f);
    bind(into);
    setClip(kNoClip);
    fillRect({0, 0, R.w, R.h}, base, SDL_BLENDMODE_NONE);
    auto local = [&](SDL_Rect r) { return SDL_Rect{r.x - R.x, r.y - R.y, r.w, r.h}; };
    for (size_t i = from; i < to; ++i) {
        const DrawOp& op = ops_[i];
        if (!op.inMask) continue;
        setClip(local(narrow(op.clip, R)));
        if (op.kind == DrawOp::Kind::Fill || (op.kind == DrawOp::Kind::Copy && threshold < 0)) {
            if (op.kind == DrawOp::Kind::Fill && threshold >= 0 && op.color.a <= threshold) continue;
            fillRect(local(op.dst), mark, SDL_BLENDMODE_NONE);
        } else if (op.kind == DrawOp::Kind::Copy) {
            // The region's alpha made binary once, at the line its opacity moves it to; a
            // stencil faded below the line passes nothing.
            const int line = op.color.a == 255 ? threshold : op.color.a == 0 ? 255 : threshold * 255 / op.color.a;
            if (line >= 255) continue;
            SDL_Texture* m = binaryMask(op, line, whiteIn);
            if (m) copy(m, {0, 0, op.src.w, op.src.h}, local(op.dst), SDL_BLENDMODE_BLEND, kWhite, op.flip);
            else fillRect(local(op.dst), mark, SDL_BLENDMODE_NONE);
        } else if (op.kind == DrawOp::Kind::Geometry) {
            // Turned stencils count their whole shape.
            scratchVertices_.assign(geo_.vertices.begin() + op.firstVertex,
                                    geo_.vertices.begin() + op.firstVertex + op.vertexCount);
            for (SDL_Vertex& v : scratchVertices_) {
                v.position.x -= static_cast<float>(R.x), v.position.y -= static_cast<float>(R.y);
                v.color = mark;
            }
            geometry(nullptr, scratchVertices_.data(), static_cast<int>(op.vertexCount), &geo_.indices[op.firstIndex],
                     static_cast<int>(op.indexCount), SDL_BLENDMODE_NONE);
        }
    }
}

SDL_Texture* SdlRenderer::binaryMask(const DrawOp& op, int threshold, bool whiteIn) {
    for (BinaryMask& b : binaryMasks_)
        if (b.textureId == op.textureId && b.threshold == threshold && sameRect(b.src, op.src)) {
            b.lastFrame = frameNo_;
            return whiteIn ? b.white : b.black;
        }
    if (!op.source) return nullptr;
    // The region's pixels, read again from the file when they were dropped after the upload.
    const int sx = op.src.x + op.srcLeft, sy = op.src.y + op.srcTop;
    if (sx < 0 || sy < 0 || sx + op.src.w > op.source->getStoredWidth() || sy + op.src.h > op.source->getStoredHeight()) return nullptr;
    SDL_Surface* s = op.source->readRows(sy, sy + op.src.h, sx, sx + op.src.w);
    if (!s) return nullptr;
    BinaryMask b;
    b.textureId = op.textureId, b.src = op.src, b.threshold = threshold, b.lastFrame = frameNo_;
    for (bool w : {true, false}) {
        SDL_Surface* m = SDL_CreateRGBSurfaceWithFormat(0, op.src.w, op.src.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!m) continue;
        const uint32_t on = w ? 0xffffffffu : 0xff000000u;
        for (int y = 0; y < op.src.h; ++y) {
            auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m->pixels) + y * m->pitch);
            for (int x = 0; x < op.src.w; ++x) out[x] = static_cast<int>(in[x] >> 24) > threshold ? on : 0u;
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, m);
        SDL_FreeSurface(m);
        if (t) {
            SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
            (w ? b.white : b.black) = t;
        }
    }
    SDL_FreeSurface(s);
    binaryMasks_.push_back(b);
    return whiteIn ? b.white : b.black;
}

void SdlRenderer::issueOp(const DrawOp& op, const SDL_Rect& clip) {
    setClip(clip);
    switch (op.kind) {
        case DrawOp::Kind::Fill:
            fillRect(op.dst, op.color, op.blend);
            break;
        case DrawOp::Kind::Copy:
            issueCopy(op);
            break;
        case DrawOp::Kind::Geometry:
            geometry(op.texture, &geo_.vertices[op.firstVertex], static_cast<int>(op.vertexCount),
                     &geo_.indices[op.firstIndex], static_cast<int>(op.indexCount), op.blend);
            break;
        default:
            break;
    }
}

void SdlRenderer::issueCopy(const DrawOp& op) {
    const bool unit = op.src.w == op.dst.w && op.src.h == op.dst.h;
    if ((unit && !op.flip && white(op.color)) || !baking_ || !software_) {
        copy(op.texture, op.src, op.dst, op.blend, op.color, op.flip);
        return;
    }
    SDL_Texture* frame = bound_;
    const SDL_Rect clip = boundClip_;
    BakeCache::Key k{op.textureId, op.src, op.dst.w, op.dst.h, op.color, op.flip};
    // A bake nobody will ask for again (its tint or size changes every frame): its pixels go
    // straight onto the frame, as the bake and its copy would give them.
    if (!bakes_.wouldKeep(k) && bakes_.fits(op.dst.w, op.dst.h)) {
        // Scaled with a tint or opacity that changes (a fade) at a size that stays: the size
        // alone is kept baked, so the frame only tints it, without scaling again.
        const BakeCache::Key sizeOnly{op.textureId, op.src, op.dst.w, op.dst.h, kWhite, 0};
        SDL_Texture* sized = nullptr;
        if (!unit && !op.flip && readableBakes_ && !white(op.color)) {
            if (bakes_.wouldKeep(sizeOnly)) {
                if (!bakes_.isKept(sizeOnly)) pixelJobs_.run();
                const uint64_t madeBefore = bakes_.bakesMade();
                sized = bakes_.bake(sizeOnly, op.texture);
                if (bakes_.bakesMade() != madeBefore) {
                    if (log_ && sized) logBakeMade(sizeOnly, op.texture, sized);
                    bound_ = reinterpret_cast<SDL_Texture*>(~uintptr_t(0));
                    bind(frame);
                    setClip(clip);
                }
            } else {
                bakes_.drawnInstead(sizeOnly);
            }
        }
        const bool drawn = sized ? directScaledCopy(op, sized, SDL_Rect{0, 0, op.dst.w, op.dst.h})
                                 : directScaledCopy(op, op.texture, op.src);
        if (drawn) {
            bakes_.drawnInstead(k);
            if (log_) logScratchBake(op, frame, clip);
            return;
        }
    }
    // A bake made now may be drawn in the scratch texture a queued copy reads, or grow it.
    if (!bakes_.isKept(k)) pixelJobs_.run();
    const uint64_t madeBefore = bakes_.bakesMade();
    SDL_Texture* baked = bakes_.bake(k, op.texture);
    const bool made = bakes_.bakesMade() != madeBefore;
    // A kept one costs nothing.
    if (log_ && baked && made) logBakeMade(k, op.texture, baked);
    // A kept bake handed out as it is left the target alone; one made now drew elsewhere.
    if (made || !baked) {
        bound_ = reinterpret_cast<SDL_Texture*>(~uintptr_t(0));
        bind(frame);
        setClip(clip);
    }
    if (baked) copy(baked, {0, 0, op.dst.w, op.dst.h}, op.dst, op.blend, kWhite);
    else copy(op.texture, op.src, op.dst, op.blend, op.color, op.flip);
}

void SdlRenderer::logBakeMade(const BakeCache::Key& k, SDL_Texture* source, SDL_Texture* baked) {
    SdlCall t;
    t.kind = SdlCall::Kind::Target, t.texture = bakes_.lastDrawnInto();
    log_->push_back(t);
    SdlCall c;
    c.kind = SdlCall::Kind::Copy, c.texture = source, c.src = k.src, c.dst = {0, 0, k.w, k.h};
    c.blend = SDL_BLENDMODE_NONE, c.color = k.color, c.flip = k.flip;
    log_->push_back(c);
    if (bakes_.lastReadBack()) {
        SdlCall back;
        back.kind = SdlCall::Kind::ReadBack, back.texture = baked, back.src = back.dst = c.dst;
        log_->push_back(back);
    }
}

void SdlRenderer::logScratchBake(const DrawOp& op, SDL_Texture* frame, const SDL_Rect& clip) {
    // Grown, the scratch textures a queued copy may read are made anew.
    if (!bakes_.scratchHolds(op.dst.w, op.dst.h)) pixelJobs_.run();
    SDL_Texture* target = nullptr;
    SDL_Texture* readable = nullptr;
    if (!bakes_.scratchFor(op.dst.w, op.dst.h, target, readable)) return;
    const SDL_Rect at{0, 0, op.dst.w, op.dst.h};
    SdlCall t;
    t.kind = SdlCall::Kind::Target, t.texture = target;
    log_->push_back(t);
    SdlCall c;
    c.kind = SdlCall::Kind::Copy, c.texture = op.texture, c.src = op.src, c.dst = at;
    c.blend = SDL_BLENDMODE_NONE, c.color = op.color;
    log_->push_back(c);
    SDL_Texture* copied = target;
    if (readable) {
        SdlCall back;
        back.kind = SdlCall::Kind::ReadBack, back.texture = readable, back.src = back.dst = at;
        log_->push_back(back);
        copied = readable;
    }
    // Back on the frame as bind and setClip would log it.
    SdlCall onto;
    onto.kind = SdlCall::Kind::Target, onto.texture = frame;
    log_->push_back(onto);
    log_->push_back(SdlCall{SdlCall::Kind::ClipRect});
    if (hasClip(clip)) {
        SdlCall cut;
        cut.kind = SdlCall::Kind::ClipRect;
        cut.dst = (clip.w == 0 || clip.h == 0) ? SDL_Rect{-2, -2, 1, 1} : clip;
        log_->push_back(cut);
    }
    SdlCall last;
    last.kind = SdlCall::Kind::Copy, last.texture = copied, last.src = at, last.dst = op.dst, last.blend = op.blend;
    log_->push_back(last);
}

bool SdlRenderer::directScaledCopy(const DrawOp& op, SDL_Texture* from, const SDL_Rect& src) {
    if (!from || op.flip || (op.blend != SDL_BLENDMODE_NONE && op.blend != SDL_BLENDMODE_BLEND)) return false;
    if (!frameSurface() || bound_ != nullptr) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(from, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > tw || src.y + src.h > th) return false;
    SDL_Rect at;
    uint32_t* px = directTarget(op.dst, at);
    if (!px) return false;
    if (!nonEmpty(at)) return true;
    void* tp = nullptr;
    int tpitch = 0;
    if (SDL_LockTexture(from, nullptr, &tp, &tpitch) != 0) return false;
    const uint32_t* sp = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(tp) + static_cast<ptrdiff_t>(src.y) * tpitch) + src.x;
    const int pitch = frameSurface()->pitch;
    uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(px) + static_cast<ptrdiff_t>(at.y) * pitch) + at.x;
    ++stats_.softBlits;
    PixelJob j;
    j.kind = PixelJob::Kind::ScaleModulated;
    j.dst = d, j.dstPitch = pitch, j.x = at.x, j.y = at.y, j.w = at.w, j.h = at.h;
    j.src = sp, j.srcPitch = tpitch, j.srcW = src.w, j.srcH = src.h;
    j.fullW = op.dst.w, j.fullH = op.dst.h, j.x0 = at.x - op.dst.x, j.y0 = at.y - op.dst.y;
    j.r = op.color.r, j.g = op.color.g, j.b = op.color.b, j.a = op.color.a, j.blend = op.blend == SDL_BLENDMODE_BLEND;
    SDL_UnlockTexture(from);
    pixelJobs_.push(j);
    return true;
}

void SdlRenderer::bind(SDL_Texture* target) {
    if (bound_ == target) return;
    pixelJobs_.run();
    SDL_SetRenderTarget(sdl_, target);
    bound_ = target;
    // A new target starts unclipped.
    SDL_RenderSetClipRect(sdl_, nullptr);
    boundClip_ = kNoClip;
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Target;
        call.texture = target;
        log_->push_back(call);
        // Back on the renderer's own output SDL would bring its last clip back.
        SdlCall unclip;
        unclip.kind = SdlCall::Kind::ClipRect;
        log_->push_back(unclip);
    }
}

void SdlRenderer::setClip(const SDL_Rect& clip) {
    if (sameRect(clip, boundClip_)) return;
    boundClip_ = clip;
    SDL_Rect r = clip;
    if (hasClip(r) && (r.w == 0 || r.h == 0)) r = {-2, -2, 1, 1};  // nothing visible
    SDL_RenderSetClipRect(sdl_, hasClip(r) ? &r : nullptr);
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::ClipRect;
        if (hasClip(r)) call.dst = r;
        log_->push_back(std::move(call));
    }
}

void SdlRenderer::fillRect(const SDL_Rect& r, SDL_Color c, SDL_BlendMode mode) {
    if (!directFill(r, c, mode)) {
        pixelJobs_.run();
        SDL_SetRenderDrawBlendMode(sdl_, mode);
        SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(sdl_, &r);
    }
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Fill;
        call.dst = r, call.blend = mode, call.color = c;
        log_->push_back(std::move(call));
    }
}

void SdlRenderer::copy(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode mode, SDL_Color c,
                       uint8_t flip) {
    if (!directCopy(t, src, dst, mode, c, flip)) {
        pixelJobs_.run();
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        SDL_SetTextureBlendMode(t, mode);
        if (flip) SDL_RenderCopyEx(sdl_, t, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        else SDL_RenderCopy(sdl_, t, &src, &dst);
    }
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Copy;
        call.texture = t, call.src = src, call.dst = dst, call.blend = mode, call.color = c, call.flip = flip;
        log_->push_back(std::move(call));
    }
}

void SdlRenderer::geometry(SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni, SDL_BlendMode mode) {
    if (!directGeometry(t, v, n, idx, ni, mode)) {
        pixelJobs_.run();
        if (t) {
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            SDL_SetTextureBlendMode(t, mode);
        } else {
            SDL_SetRenderDrawBlendMode(sdl_, mode);
        }
        SDL_RenderGeometry(sdl_, t, v, n, idx, ni);
    }
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Geometry;
        call.texture = t, call.blend = mode;
        call.vertices.assign(v, v + n);
        call.indices.assign(idx, idx + ni);
        log_->push_back(std::move(call));
    }
}

// ---- the compositor's part ----

uint32_t* SdlRenderer::directTarget(const SDL_Rect& r, SDL_Rect& out) {
    SDL_Surface* s = frameSurface();
    if (!s || bound_ != nullptr) return nullptr;
    // A call changes the frame only within the clip (an empty clip: nowhere).
    SDL_Rect area{0, 0, s->w, s->h};
    if (hasClip(boundClip_)) area = intersect(area, boundClip_);
    out = intersect(r, area);
    // Whatever SDL still has queued lands first.
    SDL_RenderFlush(sdl_);
    return static_cast<uint32_t*>(s->pixels);
}

bool SdlRenderer::directFill(const SDL_Rect& r, SDL_Color c, SDL_BlendMode mode) {
    if (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND) return false;
    SDL_Rect at;
    uint32_t* px = directTarget(r, at);
    if (!px) return false;
    if (!nonEmpty(at)) return true;
    const int pitch = frameSurface()->pitch;
    uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(px) + static_cast<ptrdiff_t>(at.y) * pitch) + at.x;
    ++stats_.softBlits;
    PixelJob j;
    j.kind = mode == SDL_BLENDMODE_NONE ? PixelJob::Kind::FillOpaque : PixelJob::Kind::FillBlend;
    j.dst = d, j.dstPitch = pitch, j.x = at.x, j.y = at.y, j.w = at.w, j.h = at.h;
    j.argb = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    j.r = c.r, j.g = c.g, j.b = c.b, j.a = c.a;
    pixelJobs_.push(j);
    return true;
}

bool SdlRenderer::directCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode mode, SDL_Color c,
                             uint8_t flip) {
    if (!t || flip || !white(c) || (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND)) return false;
    if (src.w != dst.w || src.h != dst.h || !frameSurface() || bound_ != nullptr) return false;
    // Only streaming textures give their pixels; a source reaching outside its texture is
    // scaled by SDL into dst, which is SDL's to do.
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    if (src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return false;
    SDL_Rect at;
    uint32_t* px = directTarget(dst, at);
    if (!px) return false;
    if (!nonEmpty(at)) return true;
    void* tp = nullptr;
    int tpitch = 0;
    if (SDL_LockTexture(t, nullptr, &tp, &tpitch) != 0) return false;
    const int pitch = frameSurface()->pitch;
    uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(px) + static_cast<ptrdiff_t>(at.y) * pitch) + at.x;
    const uint32_t* sp = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(tp) +
                                                           static_cast<ptrdiff_t>(src.y + at.y - dst.y) * tpitch) +
                         (src.x + at.x - dst.x);
    ++stats_.softBlits;
    PixelJob j;
    j.kind = mode == SDL_BLENDMODE_NONE ? PixelJob::Kind::CopyOpaque : PixelJob::Kind::CopyBlend;
    j.dst = d, j.dstPitch = pitch, j.x = at.x, j.y = at.y, j.w = at.w, j.h = at.h;
    j.src = sp, j.srcPitch = tpitch;
    // A software texture's pixels stay where they are once unlocked, until it goes.
    SDL_UnlockTexture(t);
    pixelJobs_.push(j);
    return true;
}

void SdlRenderer::readBack(SDL_Texture* into, const SDL_Rect& from, const SDL_Rect& to) {
    SDL_Surface* s = frameSurface();
    if (!s || !into) return;
    pixelJobs_.run();
    SDL_RenderFlush(sdl_);
    const SDL_Rect r = intersect(from, {0, 0, s->w, s->h});
    if (nonEmpty(r)) {
        const SDL_Rect at{to.x + (r.x - from.x), to.y + (r.y - from.y), r.w, r.h};
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(r.y) * s->pitch + r.x * 4;
        SDL_UpdateTexture(into, &at, p, s->pitch);
    }
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::ReadBack;
        call.texture = into, call.src = from, call.dst = to;
        log_->push_back(std::move(call));
    }
}

bool SdlRenderer::directGeometry(SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni, SDL_BlendMode mode) {
    if (!t || mode != SDL_BLENDMODE_BLEND || n <= 0 || ni <= 0 || !frameSurface() || bound_ != nullptr) return false;
    const SDL_Color c = v[0].color;
    for (int i = 1; i < n; ++i)
        if (v[i].color.r != c.r || v[i].color.g != c.g || v[i].color.b != c.b || v[i].color.a != c.a) return false;
    for (int i = 0; i < ni; ++i)
        if (idx[i] < 0 || idx[i] >= n) return false;
    // Far outside any frame SDL's whole-pixel positions stop being numbers: SDL's to draw.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(v[i].position.x) < 1e8f && std::fabs(v[i].position.y) < 1e8f)) return false;
    // SDL copies two triangles making an upright rectangle, with the copy's own blending: a
    // lone triangle, or triangles with no upright edge, are rasterised whatever the blend.
    if (ni != 3)
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (v[i].position.x == v[j].position.x || v[i].position.y == v[j].position.y) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    SDL_Rect box = vertexBox(v, n);
    box = {box.x - 1, box.y - 1, box.w + 2, box.h + 2};
    SDL_Rect at;
    uint32_t* px = directTarget(box, at);
    if (!px) return false;
    if (!nonEmpty(at)) return true;
    corners_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        corners_[static_cast<size_t>(i)] = {v[i].position.x, v[i].position.y, v[i].tex_coord.x, v[i].tex_coord.y};
    if (!softtri::drawable(corners_.data(), idx, ni)) return false;
    void* tp = nullptr;
    int tpitch = 0;
    if (SDL_LockTexture(t, nullptr, &tp, &tpitch) != 0) return false;
    const softtri::Texture tex{static_cast<const uint32_t*>(tp), tpitch, tw, th};
    const int pitch = frameSurface()->pitch;
    ++stats_.softBlits;
    PixelJob j;
    j.frame = px;
    j.dstPitch = pitch;
    j.dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(px) + static_cast<ptrdiff_t>(at.y) * pitch) + at.x;
    j.x = at.x, j.y = at.y, j.w = at.w, j.h = at.h;
    j.texture = tex;
    j.r = c.r, j.g = c.g, j.b = c.b, j.a = c.a;
    j.once = softtri::coversEachPixelOnce(corners_.data(), idx, ni);
    SDL_UnlockTexture(t);
    pixelJobs_.pushTriangles(j, corners_.data(), n, idx, ni);
    return true;
}

// ---- uploads and pixels ----

bool SdlRenderer::readRect(SDL_Texture* target, int x, int y, int w, int h, std::vector<uint32_t>& out) {
    pixelJobs_.run();
    out.resize(static_cast<size_t>(w) * h);
    SDL_SetRenderTarget(sdl_, target);
    SDL_RenderSetClipRect(sdl_, nullptr);
    bound_ = target;
    boundClip_ = kNoClip;
    SDL_Rect r{x, y, w, h};
    return SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) == 0;
}

bool SdlRenderer::uploadAhead(Texture2D* t, size_t bytes) {
    if (!sdl_ || !t || t->getStoredWidth() <= 0) return true;
    // Bands read when first drawn or prepared: nothing to send before a screen asks.
    if (t->isUploadedTo(sdl_) || t->bandsOnDemand()) return true;
    size_t rowBytes = static_cast<size_t>(t->getStoredWidth()) * 4;
    return t->uploadAhead(sdl_, static_cast<int>(std::max<size_t>(1, bytes / rowBytes)));
}

bool SdlRenderer::readPixels(std::vector<uint32_t>& argb, int& w, int& h) {
    if (!sdl_) return false;
    w = static_cast<int>(frame_.width);
    h = static_cast<int>(frame_.height);
    return readRect(frameTarget(), 0, 0, w, h, argb);
}

bool SdlRenderer::savePng(const std::string& path) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h) || w <= 0 || h <= 0) return false;
    return PngDecoder::write(path, px.data(), w, h, w * 4);
}

}  // namespace eng

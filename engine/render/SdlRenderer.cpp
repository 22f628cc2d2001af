// SdlRenderer.cpp: quads, triangles and clipping through SDL_RenderGeometry, with a copy fast path.
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Texture2D.h"

namespace eng {

namespace {
SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}
int roundi(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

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
}  // namespace

void replaySdlCalls(SDL_Renderer* r, const std::vector<SdlCall>& calls) {
    for (const SdlCall& c : calls) {
        switch (c.kind) {
            case SdlCall::Kind::Copy:
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                SDL_SetTextureBlendMode(c.texture, c.blend);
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
        }
    }
}

SdlRenderer::SdlRenderer() = default;
SdlRenderer::~SdlRenderer() { detach(); }

void SdlRenderer::attach(SDL_Renderer* r, int w, int h) {
    sdl_ = r;
    frame_ = Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlRenderer::detach() {
    if (!sdl_) return;
    clearTargets();
    Texture2D::forgetRenderer(sdl_);
    SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
}

void SdlRenderer::setFrameSizePx(int w, int h) {
    if (frame_.width == w && frame_.height == h) return;
    clearTargets();
    frame_ = Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlRenderer::clearTargets() {
    for (SDL_Texture* t : allTargets_) SDL_DestroyTexture(t);
    allTargets_.clear();
    pool_.clear();
    clips_.clear();
}

AffineTransform SdlRenderer::pixelTransform(const AffineTransform& nodeToWorld) const {
    // Frame pixels are y up; SDL's are y down.
    const AffineTransform& v = designToFrame_;
    AffineTransform flipped{v.a, -v.b, v.c, -v.d, v.tx, frame_.height - v.ty};
    return flipped.concat(nodeToWorld);
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    if (!sdl_) return;
    if (!fixedView_) pullDirectorView();
    clips_.clear();
    scissors_.clear();
    bindTarget(frameTarget());
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);
}

void SdlRenderer::endFrame() {
    if (!sdl_) return;
    // Unbalanced clips (a node that threw its stencil away) leave the frame target bound.
    while (!clips_.empty()) endClip(1, false);
    scissors_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderFlush(sdl_);
    ++stats_.framesDrawn;
    frameDone();
}

void SdlRenderer::track(float x, float y) {
    if (clips_.empty()) return;
    ClipLayer& c = clips_.back();
    (c.inMask ? c.maskBox : c.contentBox).add(x, y);
}

void SdlRenderer::drawQuad(const AffineTransform& nodeToWorld, const TexQuad& q) {
    if (!sdl_) return;
    ++stats_.quads;
    bool solidMask = !clips_.empty() && clips_.back().inMask && clips_.back().solidMask;
    Texture2D* tex = solidMask ? nullptr : q.texture;
    Color4B color = solidMask ? Color4B{255, 255, 255, 255} : q.color;
    if (color.a == 0 && q.blend == BlendMode::Normal) return;
    SDL_Texture* st = tex ? tex->textureFor(sdl_) : nullptr;
    if (tex && !st) return;

    AffineTransform m = pixelTransform(nodeToWorld);
    const Rect& l = q.local;
    bool axisAligned = std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d < 0;
    if (fastPath_ && axisAligned && !q.rotated && !q.flipX && !q.flipY) {
        const float fx0 = m.a * l.getMinX() + m.tx, fx1 = m.a * l.getMaxX() + m.tx;
        const float fy0 = m.d * l.getMaxY() + m.ty, fy1 = m.d * l.getMinY() + m.ty;
        int x0 = roundi(fx0), x1 = roundi(fx1), y0 = roundi(fy0), y1 = roundi(fy1);
        SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        if (dst.w <= 0 || dst.h <= 0) return;
        track(static_cast<float>(x0), static_cast<float>(y0));
        track(static_cast<float>(x1), static_cast<float>(y1));
        ++stats_.fastQuads;
        if (st) {
            SDL_Rect src = copySource(*tex, q.src, fx0, fy0, fx1, fy1, dst);
            // An opaque copy over anything is the copy itself: skip the blending work.
            bool opaque = q.blend == BlendMode::Normal && color.a == 255 && (q.opaque || tex->isOpaque());
            SDL_SetTextureColorMod(st, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(st, color.a);
            SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : sdlBlend(q.blend);
            SDL_SetTextureBlendMode(st, mode);
            SDL_RenderCopy(sdl_, st, &src, &dst);
            if (log_) {
                SdlCall call;
                call.kind = SdlCall::Kind::Copy;
                call.texture = st, call.src = src, call.dst = dst, call.blend = mode;
                call.color = {color.r, color.g, color.b, color.a};
                log_->push_back(std::move(call));
            }
        } else {
            bool opaque = q.blend == BlendMode::Normal && color.a == 255;
            SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : sdlBlend(q.blend);
            SDL_SetRenderDrawBlendMode(sdl_, mode);
            SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRect(sdl_, &dst);
            if (log_) {
                SdlCall call;
                call.kind = SdlCall::Kind::Fill;
                call.dst = dst, call.blend = mode;
                call.color = {color.r, color.g, color.b, color.a};
                log_->push_back(std::move(call));
            }
        }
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
        track(p.x, p.y);
        v[i].position = {p.x, p.y};
        v[i].color = {color.r, color.g, color.b, color.a};
        v[i].tex_coord = {uv[i].x, uv[i].y};
    }
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    if (st) {
        SDL_SetTextureColorMod(st, 255, 255, 255);
        SDL_SetTextureAlphaMod(st, 255);
        SDL_SetTextureBlendMode(st, sdlBlend(q.blend));
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(q.blend));
    }
    stats_.triangles += 2;
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Geometry;
        call.texture = st, call.blend = sdlBlend(q.blend);
        call.vertices.assign(v, v + 4);
        // Turned regions go as one triangle a call (see below).
        for (int part = 0; part < (q.rotated ? 2 : 1); ++part) {
            call.indices.assign(idx + 3 * part, idx + (q.rotated ? 3 * part + 3 : 6));
            log_->push_back(call);
        }
    }
    if (q.rotated) {
        // SDL's software renderer turns a textured two-triangle rectangle into a copy and
        // takes turned texture coordinates for a flip; one triangle at a time avoids that.
        SDL_RenderGeometry(sdl_, st, v, 4, idx, 3);
        SDL_RenderGeometry(sdl_, st, v, 4, idx + 3, 3);
        return;
    }
    SDL_RenderGeometry(sdl_, st, v, 4, idx, 6);
}

void SdlRenderer::drawTriangles(const AffineTransform& nodeToWorld, Texture2D* texture,
                                const Vertex* in, int count, const int* indices, int indexCount,
                                BlendMode blend) {
    if (!sdl_ || count <= 0 || indexCount <= 0) return;
    bool solidMask = !clips_.empty() && clips_.back().inMask && clips_.back().solidMask;
    if (solidMask) texture = nullptr;
    SDL_Texture* st = texture ? texture->textureFor(sdl_) : nullptr;
    if (texture && !st) return;
    AffineTransform m = pixelTransform(nodeToWorld);
    std::vector<SDL_Vertex>& v = scratch_;
    v.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec2 p = m.apply(in[i].pos);
        track(p.x, p.y);
        v[i].position = {p.x, p.y};
        const Color4B& c = solidMask ? Color4B{255, 255, 255, 255} : in[i].color;
        v[i].color = {c.r, c.g, c.b, c.a};
        v[i].tex_coord = {in[i].uv.x, in[i].uv.y};
    }
    if (st) {
        SDL_SetTextureColorMod(st, 255, 255, 255);
        SDL_SetTextureAlphaMod(st, 255);
        SDL_SetTextureBlendMode(st, sdlBlend(blend));
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(blend));
    }
    stats_.triangles += indexCount / 3;
    SDL_RenderGeometry(sdl_, st, v.data(), count, indices, indexCount);
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::Geometry;
        call.texture = st, call.blend = sdlBlend(blend);
        call.vertices = v;
        call.indices.assign(indices, indices + indexCount);
        log_->push_back(std::move(call));
    }
}

SDL_Texture* SdlRenderer::currentTarget() {
    if (clips_.empty()) return frameTarget();
    const ClipLayer& c = clips_.back();
    return c.inMask ? c.mask : c.content;
}

SDL_Texture* SdlRenderer::acquireTarget() {
    if (!pool_.empty()) {
        SDL_Texture* t = pool_.back();
        pool_.pop_back();
        return t;
    }
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       static_cast<int>(frame_.width),
                                       static_cast<int>(frame_.height));
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        allTargets_.push_back(t);
    }
    return t;
}

void SdlRenderer::releaseTarget(SDL_Texture* t) {
    if (t) pool_.push_back(t);
}

static void clearTransparent(SDL_Renderer* r) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
}

void SdlRenderer::beginClip() {
    if (!sdl_) return;
    ++stats_.clips;
    ClipLayer c;
    c.content = acquireTarget();
    clips_.push_back(c);
    bindTarget(c.content);
    clearTransparent(sdl_);
}

void SdlRenderer::beginClipStencil(float alphaThreshold) {
    if (!sdl_ || clips_.empty()) return;
    ClipLayer& c = clips_.back();
    c.mask = acquireTarget();
    c.inMask = true;
    c.solidMask = alphaThreshold >= 1.0f;
    bindTarget(c.mask);
    clearTransparent(sdl_);
}

void SdlRenderer::bindTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(sdl_, target);
    // Switching targets drops SDL's clip rectangle; the scissor holds for every target.
    if (scissors_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
    } else {
        const Scissor& s = scissors_.back();
        SDL_Rect r{s.x0, s.y0, std::max(0, s.x1 - s.x0), std::max(0, s.y1 - s.y0)};
        if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};  // nothing visible
        SDL_RenderSetClipRect(sdl_, &r);
    }
    if (log_) {
        SdlCall call;
        call.kind = SdlCall::Kind::ClipRect;
        if (!scissors_.empty()) {
            const Scissor& s = scissors_.back();
            call.dst = {s.x0, s.y0, std::max(0, s.x1 - s.x0), std::max(0, s.y1 - s.y0)};
            if (call.dst.w == 0 || call.dst.h == 0) call.dst = {-2, -2, 1, 1};
        }
        log_->push_back(std::move(call));
    }
}

void SdlRenderer::pushScissor(const AffineTransform& nodeToWorld, const Rect& local) {
    if (!sdl_) return;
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
    bindTarget(currentTarget());
}

void SdlRenderer::popScissor() {
    if (!sdl_ || scissors_.empty()) return;
    scissors_.pop_back();
    bindTarget(currentTarget());
}

bool SdlRenderer::readRect(SDL_Texture* target, int x, int y, int w, int h,
                           std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(w) * h);
    SDL_SetRenderTarget(sdl_, target);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_Rect r{x, y, w, h};
    return SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) == 0;
}

void SdlRenderer::endClip(float alphaThreshold, bool inverted) {
    if (!sdl_ || clips_.empty()) return;
    ClipLayer c = clips_.back();
    clips_.pop_back();
    // The content was blended onto transparent black, so it holds premultiplied colour; the
    // mask decides per pixel, and the kept pixels go back as straight alpha.
    Box region = c.contentBox;
    if (!inverted) {
        region.x0 = std::max(region.x0, c.maskBox.x0);
        region.y0 = std::max(region.y0, c.maskBox.y0);
        region.x1 = std::min(region.x1, c.maskBox.x1);
        region.y1 = std::min(region.y1, c.maskBox.y1);
    }
    // A clip with nothing drawn has infinite bounds: keep them inside the frame before they
    // become pixel numbers.
    const bool empty = region.empty();
    region.x0 = std::clamp(region.x0, 0.0f, frame_.width);
    region.x1 = std::clamp(region.x1, 0.0f, frame_.width);
    region.y0 = std::clamp(region.y0, 0.0f, frame_.height);
    region.y1 = std::clamp(region.y1, 0.0f, frame_.height);
    int x0 = std::max(0, static_cast<int>(std::floor(region.x0)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(region.y0)) - 1);
    int x1 = std::min(static_cast<int>(frame_.width), static_cast<int>(std::ceil(region.x1)) + 1);
    int y1 = std::min(static_cast<int>(frame_.height), static_cast<int>(std::ceil(region.y1)) + 1);
    int w = x1 - x0, h = y1 - y0;
    std::vector<uint32_t> content, mask;
    bool ok = !empty && w > 0 && h > 0 && readRect(c.content, x0, y0, w, h, content);
    if (ok && c.mask) ok = readRect(c.mask, x0, y0, w, h, mask);
    else if (ok) mask.assign(content.size(), 0);
    bindTarget(currentTarget());
    if (ok) {
        uint32_t thr = c.solidMask ? 0u : static_cast<uint32_t>(std::clamp(alphaThreshold, 0.0f, 1.0f) * 255.0f);
        for (size_t i = 0; i < content.size(); ++i) {
            bool in = (mask[i] >> 24) > thr;
            uint32_t p = content[i];
            uint32_t a = p >> 24;
            if (in == inverted || a == 0) {
                content[i] = 0;
                continue;
            }
            if (a < 255) {
                uint32_t r = std::min(255u, ((p >> 16 & 255) * 255 + a / 2) / a);
                uint32_t g = std::min(255u, ((p >> 8 & 255) * 255 + a / 2) / a);
                uint32_t b = std::min(255u, ((p & 255) * 255 + a / 2) / a);
                content[i] = a << 24 | r << 16 | g << 8 | b;
            }
        }
        SDL_Texture* out = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, w, h);
        if (out) {
            SDL_UpdateTexture(out, nullptr, content.data(), w * 4);
            SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{x0, y0, w, h};
            SDL_RenderCopy(sdl_, out, nullptr, &dst);
            SDL_RenderFlush(sdl_);
            SDL_DestroyTexture(out);
            track(static_cast<float>(x0), static_cast<float>(y0));
            track(static_cast<float>(x1), static_cast<float>(y1));
        }
    }
    releaseTarget(c.content);
    releaseTarget(c.mask);
}

bool SdlRenderer::uploadAhead(Texture2D* t, size_t bytes) {
    if (!sdl_ || !t || t->getStoredWidth() <= 0) return true;
    if (t->isUploadedTo(sdl_)) return true;
    size_t rowBytes = static_cast<size_t>(t->getStoredWidth()) * 4;
    return t->uploadAhead(sdl_, static_cast<int>(std::max<size_t>(1, bytes / rowBytes)));
}

bool SdlRenderer::readPixels(std::vector<uint32_t>& argb, int& w, int& h) {
    if (!sdl_) return false;
    w = static_cast<int>(frame_.width);
    h = static_cast<int>(frame_.height);
    bool ok = readRect(frameTarget(), 0, 0, w, h, argb);
    bindTarget(currentTarget());
    return ok;
}

bool SdlRenderer::savePng(const std::string& path) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h) || w <= 0 || h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng

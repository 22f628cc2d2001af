// BakeCache.cpp: bakes rendered into target textures (read back into streaming ones when they
// must be readable); kept ones age out by frames and by size.
#include "engine/render/BakeCache.h"

#include <algorithm>
#include <vector>

#include "engine/render/SoftBlit.h"

namespace eng {

namespace {
// Frames a kept bake survives unused (two seconds at 60 frames a second).
constexpr uint64_t kIdleFrames = 120;
}  // namespace

// Mixes in every field that Key's operator== compares. Coordinates pass through uint32_t before
// two are packed into one word, since a negative x would otherwise sign-extend over y's half.
size_t BakeCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.textureId * 0x9e3779b97f4a7c15ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    mix(static_cast<uint32_t>(k.src.x) | uint64_t(static_cast<uint32_t>(k.src.y)) << 32);
    mix(static_cast<uint32_t>(k.src.w) | uint64_t(static_cast<uint32_t>(k.src.h)) << 32);
    mix(static_cast<uint32_t>(k.w) | uint64_t(static_cast<uint32_t>(k.h)) << 32);
    mix(uint64_t(k.color.r) | uint64_t(k.color.g) << 8 | uint64_t(k.color.b) << 16 | uint64_t(k.color.a) << 24 |
        uint64_t(k.flip) << 32);
    return static_cast<size_t>(h);
}

BakeCache::~BakeCache() { clear(); }

void BakeCache::attach(SDL_Renderer* r, int maxW, int maxH, bool readable) {
    if (r == renderer_ && maxW == maxW_ && maxH == maxH_ && readable == readable_) return;
    // Runs while renderer_ is still the old one, because the kept and scratch textures were
    // created on it. A call with unchanged settings returns above and loses no bakes.
    clear();
    renderer_ = r;
    maxW_ = maxW, maxH_ = maxH;
    readable_ = readable;
}

// Destroys the textures and forgets which regions were asked for, while the renderer, the size
// limits and the frame counter stay. Pointers returned earlier by bake() are dead afterwards.
void BakeCache::clear() {
    for (auto& [k, e] : kept_) SDL_DestroyTexture(e.texture);
    kept_.clear();
    seen_.clear();
    bytes_ = 0;
    if (scratch_) SDL_DestroyTexture(scratch_);
    if (scratchRead_) SDL_DestroyTexture(scratchRead_);
    scratch_ = scratchRead_ = nullptr;
    scratchW_ = scratchH_ = 0;
    lastDrawnInto_ = nullptr;
}

bool BakeCache::render(const Key& k, SDL_Texture* source, SDL_Texture* into) {
    if (SDL_SetRenderTarget(renderer_, into) != 0) return false;
    // A clip left over from frame drawing would cut the bake.
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Straight copy with the tint and opacity applied: the bake holds what the copy would
    // have blended.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, k.color.r, k.color.g, k.color.b);
    SDL_SetTextureAlphaMod(source, k.color.a);
    SDL_Rect dst{0, 0, k.w, k.h};
    int ok = k.flip ? SDL_RenderCopyEx(renderer_, source, &k.src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(k.flip))
                    : SDL_RenderCopy(renderer_, source, &k.src, &dst);
    // Counted once the target is set, even if the copy itself then fails.
    ++made_;
    lastDrawnInto_ = into;
    lastReadBack_ = false;
    return ok == 0;
}

bool BakeCache::renderOwn(const Key& k, SDL_Texture* source, SDL_Texture* into) {
    // Unmirrored, from pixels we can read: SDL's scaled modulating copy done here.
    if (k.flip) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    // Only a streaming texture can be locked, and the blit works on 32-bit ARGB pixels. Any other
    // source returns false, and renderReadable() then draws through SDL.
    if (SDL_QueryTexture(source, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // The region must lie wholly inside the texture, as the lock below covers exactly it and the
    // blit reads k.src.w by k.src.h pixels from there.
    if (k.src.x < 0 || k.src.y < 0 || k.src.w <= 0 || k.src.h <= 0 || k.src.x + k.src.w > tw || k.src.y + k.src.h > th)
        return false;
    void* sp = nullptr;
    int spitch = 0;
    if (SDL_LockTexture(source, &k.src, &sp, &spitch) != 0) return false;
    const SDL_Rect r{0, 0, k.w, k.h};
    void* dp = nullptr;
    int dpitch = 0;
    if (SDL_LockTexture(into, &r, &dp, &dpitch) != 0) {
        SDL_UnlockTexture(source);
        return false;
    }
    softblit::scaleModulated(static_cast<uint32_t*>(dp), dpitch, k.w, k.h, static_cast<const uint32_t*>(sp), spitch, k.src.w,
                             k.src.h, k.color.r, k.color.g, k.color.b, k.color.a);
    SDL_UnlockTexture(into);
    SDL_UnlockTexture(source);
    ++made_;
    // As SDL calls: drawn in the scratch target, then read back.
    lastDrawnInto_ = scratch_;
    lastReadBack_ = true;
    return true;
}

// Grows the scratch first even when renderOwn() does the work, since that path reports scratch_ as
// the place drawn into.
bool BakeCache::renderReadable(const Key& k, SDL_Texture* source, SDL_Texture* into) {
    if (!growScratch(k.w, k.h)) return false;
    if (renderOwn(k, source, into)) return true;
    if (!render(k, source, scratch_)) return false;
    const SDL_Rect r{0, 0, k.w, k.h};
    void* px = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(into, &r, &px, &pitch) != 0) return false;
    // Reads from the current render target, which render() has just left set to scratch_. Only the
    // bake's own corner is read, as the scratch may be larger.
    const bool ok = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, px, pitch) == 0;
    SDL_UnlockTexture(into);
    lastReadBack_ = ok;
    return ok;
}

// Sizes round up to multiples of 256, never shrink and stop at the largest bake: a width of 300
// gives (300 + 255) / 256 * 256 = 512. Callers check w and h against the limits first, or the cap
// could leave the scratch too small. Growing destroys the old pair, so scratch pointers handed out
// before become invalid.
bool BakeCache::growScratch(int w, int h) {
    if (scratch_ && w <= scratchW_ && h <= scratchH_) return true;
    // Grown in steps, so a frame-sized one is only made when something that large is baked.
    if (scratch_) SDL_DestroyTexture(scratch_);
    if (scratchRead_) SDL_DestroyTexture(scratchRead_);
    scratchRead_ = nullptr;
    scratchW_ = std::min(maxW_, std::max(scratchW_, (w + 255) / 256 * 256));
    scratchH_ = std::min(maxH_, std::max(scratchH_, (h + 255) / 256 * 256));
    scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratchW_, scratchH_);
    if (scratch_ && readable_)
        scratchRead_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, scratchW_, scratchH_);
    // Both textures are needed in readable mode. On failure the sizes return to zero, so the next
    // call tries afresh.
    if (!scratch_ || (readable_ && !scratchRead_)) {
        if (scratch_) SDL_DestroyTexture(scratch_);
        scratch_ = nullptr;
        scratchW_ = scratchH_ = 0;
        return false;
    }
    return true;
}

bool BakeCache::wouldKeep(const Key& k) const {
    if (kept_.count(k)) return true;
    // Asked for again within a frame (once for each part of a frame drawn again), a region is
    // drawn again: only a region the frame before asked for is likely to stay.
    auto s = seen_.find(k);
    // Stricter than the test in bake(): a region last seen in frame 10 passes in frame 11, but not
    // when asked for again in frame 10.
    return s != seen_.end() && s->second + 1 == frame_;
}

bool BakeCache::scratchFor(int w, int h, SDL_Texture*& target, SDL_Texture*& readable) {
    if (!fits(w, h) || !growScratch(w, h)) return false;
    target = scratch_, readable = readable_ ? scratchRead_ : nullptr;
    return true;
}

// Tries a kept bake, then makes a new kept one if the region has earned it, and otherwise draws
// into the scratch.
SDL_Texture* BakeCache::bake(const Key& k, SDL_Texture* source, bool keep) {
    if (!renderer_ || k.w <= 0 || k.h <= 0 || k.w > maxW_ || k.h > maxH_) return nullptr;
    auto it = kept_.find(k);
    if (it != kept_.end()) {
        // Marks the bake as used, which restarts its idle count in endFrame().
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    auto s = seen_.find(k);
    // A region seen in frame 10 is kept when asked for again in frame 10 or 11; in frame 12 it
    // counts as new and is only recorded.
    if (keep || (s != seen_.end() && s->second + 1 >= frame_)) {
        if (s != seen_.end()) seen_.erase(s);
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           readable_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET, k.w, k.h);
        if (t && (readable_ ? renderReadable(k, source, t) : render(k, source, t))) {
            Entry e{t, frame_, static_cast<size_t>(k.w) * k.h * 4};
            bytes_ += e.bytes;
            kept_.emplace(k, e);
            return t;
        }
        // A kept bake that can't be made falls through to the scratch path. Its seen_ entry is
        // already gone, so without keep the region must be asked for twice again.
        if (t) SDL_DestroyTexture(t);
    } else {
        seen_[k] = frame_;
    }
    if (!growScratch(k.w, k.h)) return nullptr;
    if (readable_) return renderReadable(k, source, scratchRead_) ? scratchRead_ : nullptr;
    return render(k, source, scratch_) ? scratch_ : nullptr;
}

// Evicts by idleness first, then by size, so bakes still in use go only if dropping idle ones
// wasn't enough. For a 1920 by 1080 limit the budget is 16,588,800 bytes.
void BakeCache::endFrame() {
    // Kept bakes stay within the pixels of two frames.
    const size_t budget = static_cast<size_t>(maxW_) * maxH_ * 4 * 2;
    for (auto it = kept_.begin(); it != kept_.end();) {
        // A bake last used in frame 10 survives the end of frame 130 and goes at the end of frame
        // 131.
        if (it->second.lastFrame + kIdleFrames < frame_) {
            bytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ > budget) {
        // The map has no order, so ages and keys are copied out to be sorted. Eviction stops as
        // soon as the total fits, and can reach bakes used in this very frame.
        std::vector<std::pair<uint64_t, Key>> byAge;
        for (auto& [k, e] : kept_) byAge.push_back({e.lastFrame, k});
        std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [age, k] : byAge) {
            if (bytes_ <= budget) break;
            auto it = kept_.find(k);
            bytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            kept_.erase(it);
        }
    }
    for (auto it = seen_.begin(); it != seen_.end();) {
        // Entries from this frame and the one before stay, since bake() and wouldKeep() may still
        // match them in the next frame or did in this one.
        if (it->second + 1 < frame_) it = seen_.erase(it);
        else ++it;
    }
    // Advanced last, because the ages above are measured against the frame just drawn.
    ++frame_;
}

}  // namespace eng

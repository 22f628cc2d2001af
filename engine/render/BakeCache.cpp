// BakeCache.cpp: bakes rendered into target textures; kept ones age out by frames and by size.
#include "engine/render/BakeCache.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {
// Frames a kept bake survives unused (two seconds at 60 frames a second).
constexpr uint64_t kIdleFrames = 120;
}  // namespace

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

void BakeCache::attach(SDL_Renderer* r, int maxW, int maxH) {
    if (r == renderer_ && maxW == maxW_ && maxH == maxH_) return;
    clear();
    renderer_ = r;
    maxW_ = maxW, maxH_ = maxH;
}

void BakeCache::clear() {
    for (auto& [k, e] : kept_) SDL_DestroyTexture(e.texture);
    kept_.clear();
    seen_.clear();
    bytes_ = 0;
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
}

bool BakeCache::render(const Key& k, SDL_Texture* source, SDL_Texture* into) {
    if (SDL_SetRenderTarget(renderer_, into) != 0) return false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Straight copy with the tint and opacity applied: the bake holds what the copy would
    // have blended.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, k.color.r, k.color.g, k.color.b);
    SDL_SetTextureAlphaMod(source, k.color.a);
    SDL_Rect dst{0, 0, k.w, k.h};
    int ok = k.flip ? SDL_RenderCopyEx(renderer_, source, &k.src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(k.flip))
                    : SDL_RenderCopy(renderer_, source, &k.src, &dst);
    ++made_;
    return ok == 0;
}

SDL_Texture* BakeCache::bake(const Key& k, SDL_Texture* source, bool keep) {
    if (!renderer_ || k.w <= 0 || k.h <= 0 || k.w > maxW_ || k.h > maxH_) return nullptr;
    auto it = kept_.find(k);
    if (it != kept_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    auto s = seen_.find(k);
    if (keep || (s != seen_.end() && s->second + 1 >= frame_)) {
        if (s != seen_.end()) seen_.erase(s);
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, k.w, k.h);
        if (t && render(k, source, t)) {
            Entry e{t, frame_, static_cast<size_t>(k.w) * k.h * 4};
            bytes_ += e.bytes;
            kept_.emplace(k, e);
            return t;
        }
        if (t) SDL_DestroyTexture(t);
    } else {
        seen_[k] = frame_;
    }
    if (k.w > scratchW_ || k.h > scratchH_) {
        // Grown in steps, so a frame-sized one is only made when something that large is baked.
        if (scratch_) SDL_DestroyTexture(scratch_);
        scratchW_ = std::min(maxW_, std::max(scratchW_, (k.w + 255) / 256 * 256));
        scratchH_ = std::min(maxH_, std::max(scratchH_, (k.h + 255) / 256 * 256));
        scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratchW_, scratchH_);
        if (!scratch_) scratchW_ = scratchH_ = 0;
    }
    if (!scratch_ || !render(k, source, scratch_)) return nullptr;
    return scratch_;
}

void BakeCache::endFrame() {
    // Kept bakes stay within the pixels of two frames.
    const size_t budget = static_cast<size_t>(maxW_) * maxH_ * 4 * 2;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.lastFrame + kIdleFrames < frame_) {
            bytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ > budget) {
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
        if (it->second + 1 < frame_) it = seen_.erase(it);
        else ++it;
    }
    ++frame_;
}

}  // namespace eng

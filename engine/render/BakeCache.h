// BakeCache.h: texture regions drawn once with their tint, opacity, mirroring and size, so a
// frame copies them pixel for pixel: on SDL's software renderer a copy that tints, fades or
// scales costs four to five times a plain blended copy.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace eng {

class BakeCache {
public:
    struct Key {
        uint64_t textureId = 0;
        SDL_Rect src{};
        int w = 0, h = 0;
        SDL_Color color{255, 255, 255, 255};
        uint8_t flip = 0;
        bool operator==(const Key& o) const {
            return textureId == o.textureId && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w &&
                   src.h == o.src.h && w == o.w && h == o.h && color.r == o.color.r && color.g == o.color.g &&
                   color.b == o.color.b && color.a == o.color.a && flip == o.flip;
        }
    };

    BakeCache() = default;
    ~BakeCache();
    BakeCache(const BakeCache&) = delete;
    BakeCache& operator=(const BakeCache&) = delete;

    // The renderer the bakes are made on, and the largest bake (the scratch texture's size).
    // readable: bakes are handed out as streaming textures, rendered in the scratch target and
    // read back, so their pixels can be locked and read (by the compositor).
    void attach(SDL_Renderer* r, int maxW, int maxH, bool readable = false);
    // Drops every bake (the renderer or the frame size changes).
    void clear();

    // The region of `source` drawn at w x h with the key's colour, opacity and mirroring,
    // straight alpha, at (0, 0) of the returned texture. A bake asked for again (in this frame
    // or the one before) is kept; others go to a scratch texture, valid until the next call.
    // Leaves the render target changed; null when the size is beyond the largest bake.
    // keep: kept at once (a scene prepared ahead of its first frame).
    SDL_Texture* bake(const Key& k, SDL_Texture* source, bool keep = false);
    // Whether the region is worth a kept bake (kept, or asked for by the frame before): else a
    // caller may draw it itself, and say so with drawnInstead.
    bool wouldKeep(const Key& k) const;
    void drawnInstead(const Key& k) { seen_[k] = frame_; }
    bool fits(int w, int h) const { return renderer_ && w > 0 && h > 0 && w <= maxW_ && h <= maxH_; }
    // The scratch target and (readable) its streaming copy, grown to w x h: what a bake drawn
    // instead would have been drawn in, for a call log.
    bool scratchFor(int w, int h, SDL_Texture*& target, SDL_Texture*& readable);
    // Whether the scratch textures already hold w x h (asking for them keeps them).
    bool scratchHolds(int w, int h) const { return scratch_ && w <= scratchW_ && h <= scratchH_; }
    // After each drawn frame: bakes unused for a while go, and the oldest beyond the budget.
    void endFrame();
    size_t keptBytes() const { return bytes_; }
    bool isKept(const Key& k) const { return kept_.count(k) != 0; }
    size_t keptCount() const { return kept_.size(); }
    // Bakes made this session (kept and scratch), for tests.
    uint64_t bakesMade() const { return made_; }
    // Where the last bake made was drawn, and whether it was then read back into the texture
    // bake() returned (a call log replays the same work).
    SDL_Texture* lastDrawnInto() const { return lastDrawnInto_; }
    bool lastReadBack() const { return lastReadBack_; }

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };
    bool render(const Key& k, SDL_Texture* source, SDL_Texture* into);
    // Drawn in the scratch target and read back into a streaming texture.
    bool renderReadable(const Key& k, SDL_Texture* source, SDL_Texture* into);
    // The same pixels by SoftBlit, from a streaming source; false when it cannot.
    bool renderOwn(const Key& k, SDL_Texture* source, SDL_Texture* into);
    bool growScratch(int w, int h);

    SDL_Renderer* renderer_ = nullptr;
    int maxW_ = 0, maxH_ = 0;
    SDL_Texture* scratch_ = nullptr;  // grown as bakes need, up to the largest
    SDL_Texture* scratchRead_ = nullptr;  // readable: the scratch bake as handed out
    int scratchW_ = 0, scratchH_ = 0;
    bool readable_ = false;
    SDL_Texture* lastDrawnInto_ = nullptr;
    bool lastReadBack_ = false;
    std::unordered_map<Key, Entry, KeyHash> kept_;
    std::unordered_map<Key, uint64_t, KeyHash> seen_;  // asked for once: the frame it was
    uint64_t frame_ = 1;
    size_t bytes_ = 0;
    uint64_t made_ = 0;
};

}  // namespace eng

// Texture2D.cpp: surfaces and their per-renderer uploads.
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/ImageHeader.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {
bool allOpaque(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

std::unordered_set<Texture2D*>& registry() {
    static std::unordered_set<Texture2D*> live;
    return live;
}

void initImageOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP | IMG_INIT_JPG); });
}
}  // namespace

uint32_t Texture2D::decodeCapFor(const std::string& fullPath) {
    // What came from a download gets the smaller cap.
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    const bool downloaded = !writable.empty() && fullPath.compare(0, writable.size(), writable) == 0;
    return downloaded ? kMaxDownloadedSide : kMaxArtSide;
}

SDL_Surface* Texture2D::decodeFile(const std::string& fullPath, uint32_t maxSide) {
    if (fullPath.empty()) return nullptr;
    initImageOnce();
    // The header is checked before a decoder sees the file: a tiny file can claim a size
    // whose decoding takes gigabytes.
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(fullPath, std::ios::binary);
        if (!in) return nullptr;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string refusal = imageRefusal(bytes.data(), bytes.size(), maxSide);
    if (!refusal.empty()) {
        std::fprintf(stderr, "image: %s not decoded: %s\n", fullPath.c_str(), refusal.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!raw) return nullptr;
    if (raw->format->format == SDL_PIXELFORMAT_ARGB8888) return raw;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return conv;
}

Ptr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!conv) return nullptr;
        surface = conv;
    }
    Ptr<Texture2D> t(new Texture2D());
    t->surface_ = surface;
    t->w_ = surface->w;
    t->h_ = surface->h;
    t->opaque_ = allOpaque(surface);
    registry().insert(t.get());
    return t;
}

Ptr<Texture2D> Texture2D::createWithFile(const std::string& fullPath) {
    Ptr<Texture2D> t = createWithSurface(decodeFile(fullPath, decodeCapFor(fullPath)));
    if (t) t->path_ = fullPath;
    return t;
}

Texture2D::~Texture2D() {
    registry().erase(this);
    for (auto& [r, tex] : uploads_) SDL_DestroyTexture(tex);
    if (surface_) SDL_FreeSurface(surface_);
}

Size Texture2D::getContentSize() const {
    float csf = Director::getInstance()->getContentScaleFactor();
    if (csf <= 0) csf = 1;
    return {w_ / csf, h_ / csf};
}

SDL_Texture* Texture2D::textureFor(SDL_Renderer* r) {
    for (auto& [owner, tex] : uploads_)
        if (owner == r) return tex;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, surface_);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Nearest: atlas neighbours never bleed in, and software and hardware sample alike.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    uploads_.emplace_back(r, tex);
    return tex;
}

void Texture2D::surfaceChanged() {
    opaque_ = surface_ && allOpaque(surface_);
    for (auto& [r, tex] : uploads_) SDL_DestroyTexture(tex);
    uploads_.clear();
}

void Texture2D::forgetRenderer(SDL_Renderer* r) {
    for (Texture2D* t : registry()) {
        for (auto it = t->uploads_.begin(); it != t->uploads_.end();) {
            if (it->first == r) {
                SDL_DestroyTexture(it->second);
                it = t->uploads_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t Texture2D::liveCount() { return registry().size(); }

}  // namespace eng

// Texture2D.cpp: surfaces and their per-renderer uploads.
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/AreaResampler.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Resample.h"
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

// The whole file in one read; the header check and the decoder both work on these bytes.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

std::unordered_set<Texture2D*>& registry() {
    static std::unordered_set<Texture2D*> live;
    return live;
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
    // The header is checked before a decoder sees the file: a tiny file can claim a size
    // whose decoding takes gigabytes.
    std::vector<uint8_t> bytes;
    if (!readFile(fullPath, bytes)) return nullptr;
    const std::string refusal = imageRefusal(bytes.data(), bytes.size(), maxSide);
    if (!refusal.empty()) {
        std::fprintf(stderr, "image: %s not decoded: %s\n", fullPath.c_str(), refusal.c_str());
        return nullptr;
    }
    // PNG (every sheet) from the bytes read above straight into the final format; other
    // kinds through SDL_image.
    if (SDL_Surface* png = PngDecoder::decode(bytes.data(), bytes.size())) return png;
    const ImageLibrary* img = ImageLibrary::get();
    if (!img) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* raw = rw ? img->loadRW(rw, 1) : nullptr;
    if (!raw) return nullptr;
    if (raw->format->format == SDL_PIXELFORMAT_ARGB8888) return raw;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return conv;
}

Ptr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface) {
    return createWithSurface(surface, surface ? surface->w : 0, surface ? surface->h : 0);
}

Ptr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface, int logicalW, int logicalH) {
    if (!surface) return nullptr;
    if (logicalW <= 0 || logicalH <= 0) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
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
    t->lw_ = logicalW;
    t->lh_ = logicalH;
    t->bandRows_ = {0, surface->h};
    t->opaque_ = allOpaque(surface);
    registry().insert(t.get());
    return t;
}

namespace {
// A band is made and filled in one go: about this many bytes keeps that to a few milliseconds.
constexpr size_t kBandBytes = size_t(2) << 20;
// Images this large (stored) may be kept in bands; a file read keeps a mark this often.
constexpr size_t kLargeBytes = 2 * kBandBytes;
constexpr size_t kMarkEveryBytes = size_t(4) << 20;
uint64_t gIdleFrames = 600;
uint64_t gNextUploadId = 0;

std::unordered_map<SDL_Renderer*, uint64_t>& framesOf() {
    static std::unordered_map<SDL_Renderer*, uint64_t> frames;
    return frames;
}

bool rowOpaque(const uint32_t* row, int w) {
    for (int x = 0; x < w; ++x)
        if ((row[x] >> 24) != 255) return false;
    return true;
}
}  // namespace

bool Texture2D::readImageFile(const std::string& fullPath, uint32_t maxSide, float scaleX, float scaleY,
                              bool deferLarge, FileImage& out) {
    out = FileImage{};
    if (fullPath.empty()) return false;
    std::vector<uint8_t> bytes;
    if (!readFile(fullPath, bytes)) return false;
    const std::string refusal = imageRefusal(bytes.data(), bytes.size(), maxSide);
    if (!refusal.empty()) {
        std::fprintf(stderr, "image: %s not decoded: %s\n", fullPath.c_str(), refusal.c_str());
        return false;
    }
    PngRowReader rows;
    if (deferLarge && rows.open(bytes.data(), bytes.size())) {
        const int lw = rows.width(), lh = rows.height();
        const int w = resampledLength(lw, scaleX), h = resampledLength(lh, scaleY);
        if (static_cast<size_t>(w) * h * 4 >= kLargeBytes) {
            // Read through once: the file is whole, its opacity known (of its own pixels: an
            // image opaque there is opaque resampled), and bands can start at a mark later.
            const int every = std::max(1, static_cast<int>(kMarkEveryBytes / (static_cast<size_t>(lw) * 4)));
            bool opaque = true;
            for (int y = 0; y < lh; ++y) {
                if (y > 0 && y % every == 0) out.marks.emplace_back(y, rows.mark());
                const uint32_t* row = rows.next();
                if (!row) {
                    out.marks.clear();
                    return false;
                }
                opaque = opaque && rowOpaque(row, lw);
            }
            out.lw = lw, out.lh = lh, out.w = w, out.h = h, out.opaque = opaque;
            return true;
        }
    }
    // Smaller images whole (libdeflate's inflater is the faster one), then resampled.
    SDL_Surface* decoded = nullptr;
    if (SDL_Surface* png = PngDecoder::decode(bytes.data(), bytes.size())) {
        decoded = png;
    } else if (const ImageLibrary* img = ImageLibrary::get()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        SDL_Surface* raw = rw ? img->loadRW(rw, 1) : nullptr;
        if (raw && raw->format->format != SDL_PIXELFORMAT_ARGB8888) {
            decoded = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        } else {
            decoded = raw;
        }
    }
    if (!decoded) return false;
    std::vector<uint8_t>().swap(bytes);
    out.lw = decoded->w, out.lh = decoded->h;
    out.w = resampledLength(out.lw, scaleX), out.h = resampledLength(out.lh, scaleY);
    if (out.w != out.lw || out.h != out.lh) {
        SDL_Surface* scaled = resampleArea(decoded, out.w, out.h);
        SDL_FreeSurface(decoded);
        decoded = scaled;
        if (!decoded) return false;
    }
    out.pixels = decoded;
    out.opaque = allOpaque(decoded);
    return true;
}

Ptr<Texture2D> Texture2D::createWithFileImage(FileImage& image, const std::string& fullPath) {
    Ptr<Texture2D> t;
    if (image.pixels) {
        t = createWithSurface(image.pixels, image.lw, image.lh);
        image.pixels = nullptr;
    } else if (image.w > 0 && image.h > 0 && image.lw > 0 && image.lh > 0) {
        t = Ptr<Texture2D>(new Texture2D());
        t->w_ = image.w, t->h_ = image.h, t->lw_ = image.lw, t->lh_ = image.lh;
        t->bandRows_ = {0, image.h};
        t->opaque_ = image.opaque;
        t->marks_ = std::move(image.marks);
        t->marksKnown_ = true;
        registry().insert(t.get());
    }
    if (t) {
        t->path_ = fullPath;
        t->reloadable_ = true;
    }
    return t;
}

Ptr<Texture2D> Texture2D::createWithFile(const std::string& fullPath, float scaleX, float scaleY) {
    FileImage image;
    if (!readImageFile(fullPath, decodeCapFor(fullPath), scaleX, scaleY, true, image)) return nullptr;
    return createWithFileImage(image, fullPath);
}

Texture2D::~Texture2D() {
    registry().erase(this);
    for (Upload& u : uploads_)
        for (SDL_Texture* t : u.bands)
            if (t) SDL_DestroyTexture(t);
    if (surface_) SDL_FreeSurface(surface_);
}

bool Texture2D::isRegionOpaque(const Rect& r) const {
    if (opaque_) return true;
    if (!surface_ || SDL_MUSTLOCK(surface_)) return false;
    const float kx = getStoredScaleX(), ky = getStoredScaleY();
    int x0 = static_cast<int>(r.getMinX() * kx), y0 = static_cast<int>(r.getMinY() * ky);
    int x1 = static_cast<int>(std::ceil(r.getMaxX() * kx)), y1 = static_cast<int>(std::ceil(r.getMaxY() * ky));
    if (x0 < 0 || y0 < 0 || x1 > w_ || y1 > h_ || x1 <= x0 || y1 <= y0) return false;
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
        for (int x = x0; x < x1; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

Size Texture2D::getContentSize() const {
    float csf = Director::getInstance()->getContentScaleFactor();
    if (csf <= 0) csf = 1;
    return {lw_ / csf, lh_ / csf};
}

SDL_Surface* Texture2D::getSurface() const {
    if (!surface_ && reloadable_ && !path_.empty()) surface_ = readRows(0, h_);
    return surface_;
}

SDL_Surface* Texture2D::readRows(int y0, int y1) const {
    y0 = std::max(0, y0), y1 = std::min(h_, y1);
    if (y1 <= y0 || w_ <= 0) return nullptr;
    SDL_Surface* out = nullptr;
    auto make = [&] { return out = SDL_CreateRGBSurfaceWithFormat(0, w_, y1 - y0, 32, SDL_PIXELFORMAT_ARGB8888); };
    auto put = [&](int y, const uint32_t* px) {
        if (y >= y0 && y < y1)
            std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y - y0) * out->pitch, px, static_cast<size_t>(w_) * 4);
    };
    if (surface_) {
        if (!make()) return nullptr;
        for (int y = y0; y < y1; ++y)
            put(y, reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch));
        return out;
    }
    if (!reloadable_ || path_.empty()) return nullptr;
    std::vector<uint8_t> bytes;
    if (!readFile(path_, bytes) || !imageRefusal(bytes.data(), bytes.size(), decodeCapFor(path_)).empty()) return nullptr;
    PngRowReader rows;
    if (rows.open(bytes.data(), bytes.size())) {
        // The file must still hold the same image; anything else is not this texture.
        if (rows.width() != lw_ || rows.height() != lh_) return nullptr;
        std::unique_ptr<AreaResampler> rs;
        int first = y0, end = y1;
        if (isResampled()) {
            rs = std::make_unique<AreaResampler>(lw_, lh_, w_, h_, y0, y1);
            first = rs->firstSourceRow(), end = rs->endSourceRow();
        }
        // From the last mark at or above the first row needed.
        for (auto it = marks_.rbegin(); it != marks_.rend(); ++it)
            if (it->first <= first && it->second) {
                if (!rows.resume(*it->second)) return nullptr;
                break;
            }
        if (!make()) return nullptr;
        while (rows.row() < end) {
            const int y = rows.row();
            const uint32_t* px = rows.next();
            if (!px) {
                SDL_FreeSurface(out);
                return nullptr;
            }
            if (y < first) continue;
            if (rs) {
                rs->skipTo(y);
                rs->push(px, put);
            } else {
                put(y, px);
            }
        }
        return out;
    }
    // Other kinds whole, then the rows wanted.
    FileImage whole;
    if (!readImageFile(path_, decodeCapFor(path_), getStoredScaleX(), getStoredScaleY(), false, whole)) return nullptr;
    if (whole.lw != lw_ || whole.lh != lh_ || whole.w != w_ || whole.h != h_) {
        SDL_FreeSurface(whole.pixels);
        return nullptr;
    }
    if (y0 == 0 && y1 == h_) return whole.pixels;
    if (make())
        for (int y = y0; y < y1; ++y)
            put(y, reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(whole.pixels->pixels) + static_cast<size_t>(y) * whole.pixels->pitch));
    SDL_FreeSurface(whole.pixels);
    return out;
}

void Texture2D::setRegions(const std::vector<Rect>& regions) {
    if (!uploads_.empty() || static_cast<size_t>(w_) * h_ * 4 < 2 * kBandBytes) return;
    // Every atlas read from this image counts, not only the latest.
    regions_.insert(regions_.end(), regions.begin(), regions.end());
    // Rows a region (grown by the pixel a copy may read past it) covers cannot be cut.
    std::vector<int> blocked(static_cast<size_t>(h_) + 1, 0);
    const float ky = getStoredScaleY();
    for (const Rect& r : regions_) {
        int y0 = std::max(0, static_cast<int>(std::floor(r.getMinY() * ky)) - 1);
        int y1 = std::min(h_, static_cast<int>(std::ceil(r.getMaxY() * ky)) + 1);
        // A cut at row c sits between rows c-1 and c: no cut inside (y0, y1).
        for (int c = y0 + 1; c < y1; ++c) blocked[static_cast<size_t>(c)] = 1;
    }
    const int target = std::max(1, static_cast<int>(kBandBytes / (static_cast<size_t>(w_) * 4)));
    std::vector<int> rows{0};
    int last = 0;
    while (h_ - last > target) {
        // The free cut nearest below the target size, else the first free one above it.
        int cut = -1;
        for (int c = last + target; c > last; --c)
            if (!blocked[static_cast<size_t>(c)]) {
                cut = c;
                break;
            }
        if (cut < 0)
            for (int c = last + target + 1; c < h_; ++c)
                if (!blocked[static_cast<size_t>(c)]) {
                    cut = c;
                    break;
                }
        if (cut < 0) break;
        rows.push_back(cut);
        last = cut;
    }
    rows.push_back(h_);
    bandRows_ = rows;
}

int Texture2D::bandOfRow(int y) const {
    int b = 0;
    while (b + 1 < bandCount() && y >= bandRows_[static_cast<size_t>(b) + 1]) ++b;
    return b;
}

Texture2D::Upload* Texture2D::uploadFor(SDL_Renderer* r) {
    for (Upload& u : uploads_)
        if (u.renderer == r) return &u;
    if (!bandsOnDemand() && !getSurface()) return nullptr;
    const size_t n = static_cast<size_t>(bandCount());
    Upload u{r, std::vector<SDL_Texture*>(n, nullptr), std::vector<uint64_t>(n, 0), 0, std::vector<uint64_t>(n, 0)};
    uploads_.push_back(u);
    return &uploads_.back();
}

bool Texture2D::loadBand(Upload& u, int band) {
    const int top = bandTop(band), bottom = bandBottom(band);
    SDL_Surface* rows = readRows(top, bottom);
    if (!rows) return false;
    SDL_Texture* tex = SDL_CreateTexture(u.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w_, bottom - top);
    if (tex && SDL_UpdateTexture(tex, nullptr, rows->pixels, rows->pitch) != 0) {
        SDL_DestroyTexture(tex);
        tex = nullptr;
    }
    SDL_FreeSurface(rows);
    if (!tex) return false;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    u.bands[static_cast<size_t>(band)] = tex;
    u.ids[static_cast<size_t>(band)] = ++gNextUploadId;
    u.lastDrawn[static_cast<size_t>(band)] = framesOf()[u.renderer];
    return true;
}

void Texture2D::releaseBand(Upload& u, int band) {
    SDL_Texture*& tex = u.bands[static_cast<size_t>(band)];
    if (tex) SDL_DestroyTexture(tex);
    tex = nullptr;
    u.ids[static_cast<size_t>(band)] = 0;
}

bool Texture2D::prepareRows(SDL_Renderer* r, int y0, int y1, size_t& budget) {
    if (!bandsOnDemand()) return true;  // uploaded whole when first drawn
    Upload* u = uploadFor(r);
    if (!u) return false;
    bool ready = true;
    const uint64_t now = framesOf()[r];
    for (int b = bandOfRow(std::max(0, y0)); b < bandCount() && bandTop(b) < std::max(y1, y0 + 1); ++b) {
        if (!u->bands[static_cast<size_t>(b)]) {
            const size_t bytes = static_cast<size_t>(bandBottom(b) - bandTop(b)) * w_ * 4;
            if (budget == 0 || !loadBand(*u, b)) {
                ready = false;
                continue;
            }
            budget = budget > bytes ? budget - bytes : 0;
        }
        u->lastDrawn[static_cast<size_t>(b)] = now;
    }
    return ready;
}

bool Texture2D::isBandResident(SDL_Renderer* r, int band) const {
    for (const Upload& u : uploads_)
        if (u.renderer == r) return band >= 0 && band < static_cast<int>(u.bands.size()) && u.bands[static_cast<size_t>(band)];
    return false;
}

size_t Texture2D::residentBandBytes(SDL_Renderer* r) const {
    size_t bytes = 0;
    for (const Upload& u : uploads_)
        if (u.renderer == r)
            for (int b = 0; b < static_cast<int>(u.bands.size()); ++b)
                if (u.bands[static_cast<size_t>(b)]) bytes += static_cast<size_t>(bandBottom(b) - bandTop(b)) * w_ * 4;
    return bytes;
}

void Texture2D::frameDrawn(SDL_Renderer* r) {
    const uint64_t now = ++framesOf()[r];
    if (now <= gIdleFrames) return;
    for (Texture2D* t : registry()) {
        if (!t->bandsOnDemand()) continue;
        for (Upload& u : t->uploads_)
            if (u.renderer == r)
                for (int b = 0; b < static_cast<int>(u.bands.size()); ++b)
                    if (u.bands[static_cast<size_t>(b)] && u.lastDrawn[static_cast<size_t>(b)] + gIdleFrames < now) t->releaseBand(u, b);
    }
}

void Texture2D::setBandIdleFrames(uint64_t frames) { gIdleFrames = std::max<uint64_t>(1, frames); }
uint64_t Texture2D::bandIdleFrames() { return gIdleFrames; }

size_t Texture2D::residentBytes(SDL_Renderer* r) {
    size_t bytes = 0;
    for (Texture2D* t : registry()) bytes += t->residentBandBytes(r);
    return bytes;
}

bool Texture2D::copyRows(Upload& u, int rows) {
    if (u.rowsDone >= h_) return true;
    SDL_Surface* pixels = getSurface();
    if (!pixels) return false;
    int left = rows;
    while (left > 0 && u.rowsDone < h_) {
        const int b = bandOfRow(u.rowsDone);
        const int top = bandTop(b), bottom = bandBottom(b);
        SDL_Texture*& tex = u.bands[static_cast<size_t>(b)];
        if (!tex) {
            tex = SDL_CreateTexture(u.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w_, bottom - top);
            if (!tex) return false;
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            // Nearest: atlas neighbours never bleed in, and software and hardware sample alike.
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
            u.ids[static_cast<size_t>(b)] = ++gNextUploadId;
        }
        int n = std::min(left, bottom - u.rowsDone);
        SDL_Rect band{0, u.rowsDone - top, w_, n};
        const uint8_t* src = static_cast<const uint8_t*>(pixels->pixels) + static_cast<size_t>(u.rowsDone) * pixels->pitch;
        if (SDL_UpdateTexture(tex, &band, src, pixels->pitch) != 0) return false;
        u.rowsDone += n;
        left -= n;
    }
    if (u.rowsDone < h_) return false;
    bool everyUploadDone = std::all_of(uploads_.begin(), uploads_.end(), [this](const Upload& o) { return o.rowsDone >= h_; });
    if (reloadable_ && everyUploadDone) {
        // The uploads hold the picture now; a lost renderer reloads it from the file.
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return true;
}

SDL_Texture* Texture2D::textureFor(SDL_Renderer* r) {
    Upload* u = uploadFor(r);
    if (!u) return nullptr;
    if (u->rowsDone < h_ && !copyRows(*u, h_)) return nullptr;
    return u->bands.empty() ? nullptr : u->bands[0];
}

SDL_Texture* Texture2D::bandFor(SDL_Renderer* r, int y0, int y1, int& top, uint64_t& id) {
    Upload* u = uploadFor(r);
    if (!u) return nullptr;
    const bool onDemand = bandsOnDemand();
    if (!onDemand && u->rowsDone < h_ && !copyRows(*u, h_)) return nullptr;
    const int b = bandOfRow(std::max(0, y0));
    if (y1 > bandBottom(b) && y1 > y0) return nullptr;
    if (onDemand) {
        // Not prepared ahead: read now (the frame waits for it).
        if (!u->bands[static_cast<size_t>(b)] && !loadBand(*u, b)) return nullptr;
        u->lastDrawn[static_cast<size_t>(b)] = framesOf()[r];
    }
    top = bandTop(b);
    id = u->ids[static_cast<size_t>(b)];
    return u->bands[static_cast<size_t>(b)];
}

bool Texture2D::uploadAhead(SDL_Renderer* r, int rows) {
    Upload* u = uploadFor(r);
    return u && copyRows(*u, std::max(1, rows));
}

void Texture2D::dropPixelsIfReloadable() {
    if (!surface_ || !reloadable_) return;
    if (!bandsOnDemand())
        for (const Upload& u : uploads_)
            if (u.rowsDone < h_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

uint64_t Texture2D::uploadId(SDL_Renderer* r) const {
    for (const Upload& u : uploads_)
        if (u.renderer == r) return u.ids.empty() ? 0 : u.ids[0];
    return 0;
}

bool Texture2D::isUploadedTo(SDL_Renderer* r) const {
    for (const Upload& u : uploads_)
        if (u.renderer == r)
            return bandsOnDemand() ? std::all_of(u.bands.begin(), u.bands.end(), [](SDL_Texture* t) { return t != nullptr; })
                                   : u.rowsDone >= h_;
    return false;
}

void Texture2D::surfaceChanged() {
    reloadable_ = false;  // the pixels were changed in memory: they are the only copy
    opaque_ = surface_ && allOpaque(surface_);
    for (Upload& u : uploads_)
        for (SDL_Texture* t : u.bands)
            if (t) SDL_DestroyTexture(t);
    uploads_.clear();
}

void Texture2D::forgetRenderer(SDL_Renderer* r) {
    framesOf().erase(r);
    for (Texture2D* t : registry()) {
        for (auto it = t->uploads_.begin(); it != t->uploads_.end();) {
            if (it->renderer == r) {
                for (SDL_Texture* b : it->bands)
                    if (b) SDL_DestroyTexture(b);
                it = t->uploads_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t Texture2D::liveCount() { return registry().size(); }

std::vector<Texture2D*> Texture2D::liveTextures() { return {registry().begin(), registry().end()}; }

size_t Texture2D::uploadedBytes(SDL_Renderer* r) const {
    for (const Upload& u : uploads_)
        if (u.renderer == r)
            return bandsOnDemand() ? residentBandBytes(r) : static_cast<size_t>(u.rowsDone) * w_ * 4;
    return 0;
}

}  // namespace eng

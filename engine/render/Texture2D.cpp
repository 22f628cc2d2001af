// Texture2D.cpp: surfaces and their per-renderer uploads.
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/MainQueue.h"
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

// The file's bytes, once their header is checked: a tiny file can claim a size whose decoding
// takes gigabytes. A refusal is said on stderr.
bool readImageBytes(const std::string& path, uint32_t maxSide, std::vector<uint8_t>& out) {
    if (!readFile(path, out)) return false;
    const std::string refusal = imageRefusal(out.data(), out.size(), maxSide);
    if (refusal.empty()) return true;
    std::fprintf(stderr, "image: %s not decoded: %s\n", path.c_str(), refusal.c_str());
    return false;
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
    std::vector<uint8_t> bytes;
    if (!readImageBytes(fullPath, maxSide, bytes)) return nullptr;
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
    t->resetTiles();
    t->opaque_ = allOpaque(surface);
    registry().insert(t.get());
    return t;
}

namespace {
// A band is made and filled in one go: about this many bytes keeps that to a few milliseconds.
constexpr size_t kBandBytes = size_t(1) << 20;
// Images this large (stored) may be kept in bands; a file read keeps a mark this often.
constexpr size_t kLargeBytes = size_t(2) << 20;
// Bands are cut across into tiles of about this many bytes.
constexpr size_t kTileBytes = size_t(256) << 10;
constexpr size_t kMarkEveryBytes = size_t(4) << 20;
// A frame meeting a tile nobody prepared reads its whole band when the band is at most this.
constexpr size_t kSyncBandBytes = size_t(4) << 20;

// An atlas's image (its .plist beside it): the kind cut into tiles, so the kind read on demand.
bool isAtlasSheet(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::FILE* f = std::fopen((path.substr(0, dot) + ".plist").c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}
// Rows packed together: large enough for zstd to find the art's repeats, small enough that
// a tile's read unpacks little beyond its own rows.
constexpr size_t kPackBlockBytes = size_t(256) << 10;

// Stored rows in order, packed into blocks.
class RowPacker {
public:
    RowPacker(int w, std::vector<PackedRows>& out)
        : w_(w), out_(out), perBlock_(std::max(1, static_cast<int>(kPackBlockBytes / (static_cast<size_t>(w) * 4)))) {
        block_.reserve(static_cast<size_t>(perBlock_) * w);
    }
    void add(const uint32_t* px) {
        block_.insert(block_.end(), px, px + w_);
        if (++inBlock_ == perBlock_) flush();
    }
    bool finish() {
        flush();
        return ok_;
    }
    int rows() const { return rows_; }

private:
    void flush() {
        if (inBlock_ == 0) return;
        PackedRows p;
        p.y0 = rows_, p.y1 = rows_ + inBlock_;
        const size_t raw = block_.size() * 4;
        p.bytes.resize(ZSTD_compressBound(raw));
        const size_t n = ZSTD_compress(p.bytes.data(), p.bytes.size(), block_.data(), raw, 1);
        if (ZSTD_isError(n)) {
            ok_ = false;
        } else {
            p.bytes.resize(n);
            p.bytes.shrink_to_fit();
            out_.push_back(std::move(p));
        }
        rows_ += inBlock_;
        inBlock_ = 0;
        block_.clear();
    }
    int w_;
    std::vector<PackedRows>& out_;
    int perBlock_;
    std::vector<uint32_t> block_;
    int inBlock_ = 0, rows_ = 0;
    bool ok_ = true;
};

uint64_t gIdleFrames = 600;
uint64_t gReadsDrawing = 0;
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
    if (!readImageBytes(fullPath, maxSide, bytes)) return false;
    PngRowReader rows;
    if (deferLarge && isAtlasSheet(fullPath) && rows.open(bytes.data(), bytes.size())) {
        const int lw = rows.width(), lh = rows.height();
        const int w = resampledLength(lw, scaleX), h = resampledLength(lh, scaleY);
        if (static_cast<size_t>(w) * h * 4 >= kLargeBytes) {
            // Read through once: the file is whole, its opacity known (of its own pixels: an
            // image opaque there is opaque resampled), and bands can start at a mark later.
            const int every = std::max(1, static_cast<int>(kMarkEveryBytes / (static_cast<size_t>(lw) * 4)));
            bool opaque = true;
            // The stored rows, resampled as they come, packed a block at a time.
            RowPacker packer(w, out.packed);
            std::unique_ptr<AreaResampler> rs;
            if (w != lw || h != lh) rs = std::make_unique<AreaResampler>(lw, lh, w, h);
            auto stored = [&packer](int, const uint32_t* px) { packer.add(px); };
            for (int y = 0; y < lh; ++y) {
                if (y > 0 && y % every == 0) out.marks.emplace_back(y, rows.mark());
                const uint32_t* row = rows.next();
                if (!row) {
                    out.marks.clear();
                    out.packed.clear();
                    return false;
                }
                opaque = opaque && rowOpaque(row, lw);
                if (rs) rs->push(row, stored);
                else stored(y, row);
            }
            // A block that did not pack leaves reads to the file, from the marks.
            if (!packer.finish() || packer.rows() != h) out.packed.clear();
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
        t->resetTiles();
        t->opaque_ = image.opaque;
        t->marks_ = std::move(image.marks);
        t->packed_ = std::move(image.packed);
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

bool Texture2D::unpackRows(int y0, int y1, int x0, int x1, SDL_Surface* out) const {
    thread_local std::vector<uint32_t> block;
    int covered = y0;
    for (const PackedRows& p : packed_) {
        if (p.y1 <= y0 || p.y0 >= y1) continue;
        if (p.y0 > covered) return false;
        const size_t raw = static_cast<size_t>(p.y1 - p.y0) * w_;
        block.resize(raw);
        const size_t n = ZSTD_decompress(block.data(), raw * 4, p.bytes.data(), p.bytes.size());
        if (ZSTD_isError(n) || n != raw * 4) return false;
        for (int y = std::max(y0, p.y0); y < std::min(y1, p.y1); ++y)
            std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y - y0) * out->pitch,
                        block.data() + static_cast<size_t>(y - p.y0) * w_ + x0, static_cast<size_t>(x1 - x0) * 4);
        covered = p.y1;
    }
    return covered >= y1;
}

SDL_Surface* Texture2D::readRows(int y0, int y1, int x0, int x1) const { return readRowsFrom(y0, y1, x0, x1, true); }

SDL_Surface* Texture2D::readRowsFrom(int y0, int y1, int x0, int x1, bool held) const {
    y0 = std::max(0, y0), y1 = std::min(h_, y1);
    x0 = std::max(0, x0), x1 = x1 < 0 ? w_ : std::min(w_, x1);
    if (y1 <= y0 || x1 <= x0) return nullptr;
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
    SDL_Surface* out = nullptr;
    auto make = [&] { return out = SDL_CreateRGBSurfaceWithFormat(0, x1 - x0, y1 - y0, 32, SDL_PIXELFORMAT_ARGB8888); };
    // px: the row's pixels from column x0 on.
    auto put = [&](int y, const uint32_t* px) {
        if (y >= y0 && y < y1) std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y - y0) * out->pitch, px, rowBytes);
    };
    auto rowOf = [](SDL_Surface* s, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    };
    if (held && surface_) {
        if (!make()) return nullptr;
        for (int y = y0; y < y1; ++y) put(y, rowOf(surface_, y) + x0);
        return out;
    }
    if (!packed_.empty()) {
        if (!make()) return nullptr;
        if (unpackRows(y0, y1, x0, x1, out)) return out;
        SDL_FreeSurface(out);
        out = nullptr;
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
            rs = std::make_unique<AreaResampler>(lw_, lh_, w_, h_, y0, y1, x0, x1);
            first = rs->firstSourceRow(), end = rs->endSourceRow();
        }
        // From the last mark at or above the first row needed.
        for (auto it = marks_.rbegin(); it != marks_.rend(); ++it)
            if (it->first <= first && it->second) {
                if (!rows.resume(*it->second)) return nullptr;
                break;
            }
        if (!make()) return nullptr;
        while (rows.row() < first)
            if (!rows.skip()) {
                SDL_FreeSurface(out);
                return nullptr;
            }
        while (rows.row() < end) {
            const int y = rows.row();
            const uint32_t* px = rows.next();
            if (!px) {
                SDL_FreeSurface(out);
                return nullptr;
            }
            if (rs) {
                rs->skipTo(y);
                rs->push(px, put);
            } else {
                put(y, px + x0);
            }
        }
        return out;
    }
    // Other kinds whole, then the part wanted.
    FileImage whole;
    if (!readImageFile(path_, decodeCapFor(path_), getStoredScaleX(), getStoredScaleY(), false, whole)) return nullptr;
    if (whole.lw != lw_ || whole.lh != lh_ || whole.w != w_ || whole.h != h_) {
        SDL_FreeSurface(whole.pixels);
        return nullptr;
    }
    if (y0 == 0 && y1 == h_ && x0 == 0 && x1 == w_) return whole.pixels;
    if (make())
        for (int y = y0; y < y1; ++y) put(y, rowOf(whole.pixels, y) + x0);
    SDL_FreeSurface(whole.pixels);
    return out;
}

namespace {
// Free cuts along one axis of [0, n): the nearest below each step of `target` (keeping at least
// half of it), else the first free one above it; blocked[c] set where a cut at c (before pixel
// c) would cross a region.
std::vector<int> cutsAlong(int n, int target, const std::vector<char>& blocked) {
    std::vector<int> edges{0};
    int last = 0;
    while (n - last > target) {
        int cut = -1;
        for (int c = last + target; c > last + std::max(0, target / 2 - 1); --c)
            if (!blocked[static_cast<size_t>(c)]) {
                cut = c;
                break;
            }
        if (cut < 0)
            for (int c = last + target + 1; c < n; ++c)
                if (!blocked[static_cast<size_t>(c)]) {
                    cut = c;
                    break;
                }
        if (cut < 0) break;
        edges.push_back(cut);
        last = cut;
    }
    edges.push_back(n);
    return edges;
}
}  // namespace

void Texture2D::resetTiles() {
    bandRows_ = {0, h_};
    bandCols_.assign(1, {0, w_});
    tileBase_ = {0, 1};
}

void Texture2D::setRegions(const std::vector<Rect>& regions) {
    if (!uploads_.empty() || static_cast<size_t>(w_) * h_ * 4 < kLargeBytes) return;
    // Every atlas read from this image counts, not only the latest.
    regions_.insert(regions_.end(), regions.begin(), regions.end());
    // Stored pixels a region covers, grown by the pixel a copy may read past it: no cut inside.
    const float kx = getStoredScaleX(), ky = getStoredScaleY();
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const Rect& r : regions_)
        boxes.push_back({std::max(0, static_cast<int>(std::floor(r.getMinX() * kx)) - 1),
                         std::max(0, static_cast<int>(std::floor(r.getMinY() * ky)) - 1),
                         std::min(w_, static_cast<int>(std::ceil(r.getMaxX() * kx)) + 1),
                         std::min(h_, static_cast<int>(std::ceil(r.getMaxY() * ky)) + 1)});
    std::vector<char> blocked(static_cast<size_t>(h_) + 1, 0);
    // A cut at row c sits between rows c-1 and c: none inside (y0, y1).
    for (const Box& b : boxes)
        for (int c = b.y0 + 1; c < b.y1; ++c) blocked[static_cast<size_t>(c)] = 1;
    bandRows_ = cutsAlong(h_, std::max(1, static_cast<int>(kBandBytes / (static_cast<size_t>(w_) * 4))), blocked);
    // Each band across into tiles, between the regions that lie in it, so a screen holds only
    // the parts of a row of frames it draws.
    bandCols_.clear();
    tileBase_ = {0};
    for (int b = 0; b < bandCount(); ++b) {
        const int top = bandTop(b), bottom = bandBottom(b);
        std::vector<char> cols(static_cast<size_t>(w_) + 1, 0);
        for (const Box& x : boxes)
            if (x.y0 < bottom && x.y1 > top)
                for (int c = x.x0 + 1; c < x.x1; ++c) cols[static_cast<size_t>(c)] = 1;
        const int target = std::max(64, static_cast<int>(kTileBytes / (static_cast<size_t>(bottom - top) * 4)));
        bandCols_.push_back(bandCount() > 1 ? cutsAlong(w_, target, cols) : std::vector<int>{0, w_});
        tileBase_.push_back(tileBase_.back() + static_cast<int>(bandCols_.back().size()) - 1);
    }
}

int Texture2D::bandOfRow(int y) const {
    int b = 0;
    while (b + 1 < bandCount() && y >= bandRows_[static_cast<size_t>(b) + 1]) ++b;
    return b;
}

int Texture2D::tileAt(int band, int x) const {
    const std::vector<int>& cols = bandCols_[static_cast<size_t>(band)];
    int c = 0;
    while (c + 2 < static_cast<int>(cols.size()) && x >= cols[static_cast<size_t>(c) + 1]) ++c;
    return tileBase_[static_cast<size_t>(band)] + c;
}

Texture2D::TileRect Texture2D::tileRect(int tile) const {
    int b = 0;
    while (b + 1 < bandCount() && tile >= tileBase_[static_cast<size_t>(b) + 1]) ++b;
    const std::vector<int>& cols = bandCols_[static_cast<size_t>(b)];
    const size_t c = static_cast<size_t>(tile - tileBase_[static_cast<size_t>(b)]);
    return {cols[c], bandTop(b), cols[c + 1], bandBottom(b), b};
}

size_t Texture2D::tileBytes(int tile) const {
    const TileRect t = tileRect(tile);
    return static_cast<size_t>(t.x1 - t.x0) * (t.y1 - t.y0) * 4;
}

Texture2D::Upload* Texture2D::uploadFor(SDL_Renderer* r) {
    for (Upload& u : uploads_)
        if (u.renderer == r) return &u;
    if (!bandsOnDemand() && !getSurface()) return nullptr;
    const size_t n = static_cast<size_t>(tileCount());
    Upload u{r, std::vector<SDL_Texture*>(n, nullptr), std::vector<uint64_t>(n, 0), 0, std::vector<uint64_t>(n, 0), {}, {}, {}, {}};
    uploads_.push_back(u);
    return &uploads_.back();
}

SDL_Texture* Texture2D::makeTile(Upload& u, int tile) {
    const TileRect t = tileRect(tile);
    // Streaming on a software renderer: its pixels can then be read by the compositor.
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(u.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    SDL_Texture* tex = SDL_CreateTexture(u.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, t.x1 - t.x0, t.y1 - t.y0);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Nearest: atlas neighbours never bleed in, and software and hardware sample alike.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    u.bands[static_cast<size_t>(tile)] = tex;
    u.ids[static_cast<size_t>(tile)] = ++gNextUploadId;
    return tex;
}

std::vector<int> Texture2D::missingTiles(const Upload& u, int band, const std::vector<int>& want) const {
    std::vector<int> missing;
    for (int t = tileBase_[static_cast<size_t>(band)]; t < tileBase_[static_cast<size_t>(band) + 1]; ++t)
        if (!u.bands[static_cast<size_t>(t)] && (want.empty() || std::find(want.begin(), want.end(), t) != want.end()))
            missing.push_back(t);
    return missing;
}

bool Texture2D::loadTiles(Upload& u, int band, const std::vector<int>& want) {
    const std::vector<int> missing = missingTiles(u, band, want);
    if (missing.empty()) return true;
    // One read of the band's rows for all of them, across the columns they span.
    const int x0 = tileRect(missing.front()).x0, x1 = tileRect(missing.back()).x1;
    SDL_Surface* px = readRows(bandTop(band), bandBottom(band), x0, x1);
    if (!px) return false;
    const bool ok = uploadTiles(u, missing, px, x0) == missing.size();
    SDL_FreeSurface(px);
    return ok;
}

size_t Texture2D::uploadTiles(Upload& u, const std::vector<int>& tiles, SDL_Surface* px, int x0) {
    size_t up = 0;
    const uint64_t now = framesOf()[u.renderer];
    for (int t : tiles) {
        const TileRect tr = tileRect(t);
        if (u.bands[static_cast<size_t>(t)] || tr.x0 < x0 || tr.x1 - x0 > px->w) continue;
        SDL_Texture* tex = makeTile(u, t);
        const uint8_t* from = static_cast<const uint8_t*>(px->pixels) + static_cast<size_t>(tr.x0 - x0) * 4;
        if (!tex || SDL_UpdateTexture(tex, nullptr, from, px->pitch) != 0) {
            releaseTile(u, t);
            continue;
        }
        u.lastDrawn[static_cast<size_t>(t)] = now;
        ++up;
    }
    return up;
}

size_t Texture2D::readCost(int band) const {
    // Rows inflated: from the mark before the band's first source row to its last.
    const double ky = lh_ > 0 ? static_cast<double>(lh_) / h_ : 1;
    const int first = static_cast<int>(bandTop(band) * ky), last = static_cast<int>(std::ceil(bandBottom(band) * ky)) + 1;
    int from = 0;
    for (const auto& m : marks_)
        if (m.first <= first) from = m.first;
    return static_cast<size_t>(std::max(1, std::min(lh_, last) - from)) * lw_ * 4;
}

void Texture2D::releaseTile(Upload& u, int tile) {
    SDL_Texture*& tex = u.bands[static_cast<size_t>(tile)];
    if (tex) SDL_DestroyTexture(tex);
    tex = nullptr;
    u.ids[static_cast<size_t>(tile)] = 0;
}

bool Texture2D::prepareRegion(SDL_Renderer* r, int x0, int y0, int x1, int y1, bool ahead) {
    if (!bandsOnDemand()) return true;  // uploaded whole when first drawn
    Upload* u = uploadFor(r);
    if (!u) return false;
    bool ready = true;
    const uint64_t now = framesOf()[r];
    x0 = std::clamp(x0, 0, w_ - 1), x1 = std::max(x1, x0 + 1);
    for (int b = bandOfRow(std::max(0, y0)); b < bandCount() && bandTop(b) < std::max(y1, y0 + 1); ++b)
        for (int t = tileAt(b, x0); t < tileBase_[static_cast<size_t>(b) + 1] && tileRect(t).x0 < x1; ++t) {
            if (u->bands[static_cast<size_t>(t)]) {
                u->lastDrawn[static_cast<size_t>(t)] = now;
                continue;
            }
            std::vector<int>& w = (ahead ? u->wantedAhead : u->wanted)[b];
            if (std::find(w.begin(), w.end(), t) == w.end()) w.insert(std::upper_bound(w.begin(), w.end(), t), t);
            ready = false;
        }
    return ready;
}

bool Texture2D::loadWanted(SDL_Renderer* r, size_t& budget) {
    // By path, so the same tiles come in the same frames every run.
    std::vector<Texture2D*> waiting;
    for (Texture2D* t : registry())
        for (const Upload& u : t->uploads_)
            if (u.renderer == r && !u.wanted.empty()) waiting.push_back(t);
    std::sort(waiting.begin(), waiting.end(), [](Texture2D* a, Texture2D* b) { return a->path_ < b->path_; });
    for (Texture2D* t : waiting) {
        Upload* u = t->uploadFor(r);
        while (u && !u->wanted.empty()) {
            if (budget == 0) return false;
            auto it = u->wanted.begin();
            const size_t cost = t->readCost(it->first);
            t->loadTiles(*u, it->first, it->second);
            u->wanted.erase(it);
            budget = budget > cost ? budget - cost : 0;
        }
    }
    return true;
}

namespace {

// A band's rows read off the main thread. Made and let go on the main thread (it holds the
// texture), which it then tells what was read, even when the queue dropped it unrun; the
// worker only reads through it and fills px.
struct BandRead {
    Ptr<Texture2D> texture;
    SDL_Renderer* renderer = nullptr;
    int band = 0, x0 = 0, x1 = 0;
    std::shared_ptr<SDL_Surface> px;
    ~BandRead() {
        if (texture) texture->bandArrived(renderer, band, x0, std::move(px));
    }
};

// One worker for every texture, started at the first read; never destroyed, so a read still
// running at exit finds its queue.
struct BandReader {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::unique_ptr<BandRead>> queue;
    bool started = false;

    static BandReader& get() {
        static BandReader* r = new BandReader();
        return *r;
    }
    void add(std::unique_ptr<BandRead> read) {
        MainQueue::beginTask();
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(read));
            if (!started) {
                started = true;
                std::thread([this] { run(); }).detach();
            }
        }
        wake.notify_one();
    }
    void run() {
        for (;;) {
            std::unique_ptr<BandRead> read;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !queue.empty(); });
                read = std::move(queue.front());
                queue.pop_front();
            }
            const Texture2D* t = read->texture.get();
            if (SDL_Surface* s = t->readBandColumns(read->band, read->x0, read->x1)) read->px.reset(s, SDL_FreeSurface);
            // Back on the main thread, which lets it go; the worker keeps nothing of it.
            MainQueue::post([done = std::shared_ptr<BandRead>(read.release())]() mutable {
                done.reset();
                MainQueue::endTask();
            });
        }
    }
};

}  // namespace

SDL_Surface* Texture2D::readBandColumns(int band, int x0, int x1) const {
    // What a worker may read: the packed rows and the file, both fixed once loaded.
    return readRowsFrom(bandTop(band), bandBottom(band), x0, x1, false);
}

void Texture2D::bandArrived(SDL_Renderer* r, int band, int x0, std::shared_ptr<SDL_Surface> px) {
    for (Upload& u : uploads_)
        if (u.renderer == r) {
            u.reading.erase(band);
            if (px) u.arrived[band] = {std::move(px), x0};
            else u.wantedAhead.erase(band);  // unreadable: a draw or a prepare will try on its own
        }
}

bool Texture2D::loadWantedAhead(SDL_Renderer* r, size_t budget) {
    std::vector<Texture2D*> waiting;
    for (Texture2D* t : registry())
        for (const Upload& u : t->uploads_)
            if (u.renderer == r && (!u.wantedAhead.empty() || !u.reading.empty() || !u.arrived.empty())) waiting.push_back(t);
    std::sort(waiting.begin(), waiting.end(), [](Texture2D* a, Texture2D* b) { return a->path_ < b->path_; });
    bool done = true, first = true;
    for (Texture2D* t : waiting) {
        Upload* u = t->uploadFor(r);
        if (!u) continue;
        // Bands read: their tiles go up while the budget lasts (the first whatever its size).
        for (auto it = u->arrived.begin(); it != u->arrived.end();) {
            if (!first && budget == 0) break;
            first = false;
            const int band = it->first;
            auto w = u->wantedAhead.find(band);
            const std::vector<int> missing = t->missingTiles(*u, band, w == u->wantedAhead.end() ? std::vector<int>{} : w->second);
            t->uploadTiles(*u, missing, it->second.first.get(), it->second.second);
            size_t bytes = 0;
            for (int k : missing) bytes += t->tileBytes(k);
            budget = budget > bytes ? budget - bytes : 0;
            it = u->arrived.erase(it);
        }
        // Noted bands not being read yet go to the worker.
        for (auto& [band, tiles] : u->wantedAhead) {
            if (u->reading.count(band) || u->arrived.count(band)) continue;
            const std::vector<int> missing = t->missingTiles(*u, band, tiles);
            if (missing.empty()) continue;
            auto read = std::make_unique<BandRead>();
            read->texture = t;
            read->renderer = r;
            read->band = band;
            read->x0 = t->tileRect(missing.front()).x0;
            read->x1 = t->tileRect(missing.back()).x1;
            u->reading.insert(band);
            BandReader::get().add(std::move(read));
        }
        // Noted bands all up go; tiles noted after a read began, outside its columns, stay for
        // another read.
        for (auto it = u->wantedAhead.begin(); it != u->wantedAhead.end();)
            it = t->missingTiles(*u, it->first, it->second).empty() ? u->wantedAhead.erase(it) : std::next(it);
        if (!u->wantedAhead.empty() || !u->reading.empty() || !u->arrived.empty()) done = false;
    }
    return done;
}

bool Texture2D::isTileResident(SDL_Renderer* r, int tile) const {
    for (const Upload& u : uploads_)
        if (u.renderer == r) return tile >= 0 && tile < static_cast<int>(u.bands.size()) && u.bands[static_cast<size_t>(tile)];
    return false;
}

size_t Texture2D::residentBandBytes(SDL_Renderer* r) const {
    size_t bytes = 0;
    for (const Upload& u : uploads_)
        if (u.renderer == r)
            for (int t = 0; t < static_cast<int>(u.bands.size()); ++t)
                if (u.bands[static_cast<size_t>(t)]) bytes += tileBytes(t);
    return bytes;
}

void Texture2D::frameDrawn(SDL_Renderer* r) {
    const uint64_t now = ++framesOf()[r];
    if (now <= gIdleFrames) return;
    for (Texture2D* t : registry()) {
        if (!t->bandsOnDemand()) continue;
        for (Upload& u : t->uploads_)
            if (u.renderer == r)
                for (int k = 0; k < static_cast<int>(u.bands.size()); ++k)
                    // lastDrawn is the count before the frame that drew it: now - 1 - lastDrawn
                    // frames since went without it.
                    if (u.bands[static_cast<size_t>(k)] && u.lastDrawn[static_cast<size_t>(k)] + gIdleFrames + 1 < now) t->releaseTile(u, k);
    }
}

uint64_t Texture2D::readsWhileDrawing() { return gReadsDrawing; }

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
        const int n = std::min(left, bottom - u.rowsDone);
        const uint8_t* src = static_cast<const uint8_t*>(pixels->pixels) + static_cast<size_t>(u.rowsDone) * pixels->pitch;
        for (int t = tileBase_[static_cast<size_t>(b)]; t < tileBase_[static_cast<size_t>(b) + 1]; ++t) {
            SDL_Texture* tex = u.bands[static_cast<size_t>(t)];
            if (!tex && !(tex = makeTile(u, t))) return false;
            const TileRect tr = tileRect(t);
            SDL_Rect part{0, u.rowsDone - top, tr.x1 - tr.x0, n};
            if (SDL_UpdateTexture(tex, &part, src + static_cast<size_t>(tr.x0) * 4, pixels->pitch) != 0) return false;
        }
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

SDL_Texture* Texture2D::tileFor(SDL_Renderer* r, int x0, int x1, int y0, int y1, int& left, int& top, uint64_t& id) {
    Upload* u = uploadFor(r);
    if (!u) return nullptr;
    const bool onDemand = bandsOnDemand();
    if (!onDemand && u->rowsDone < h_ && !copyRows(*u, h_)) return nullptr;
    const int b = bandOfRow(std::max(0, y0));
    if (y1 > bandBottom(b) && y1 > y0) return nullptr;
    const int t = tileAt(b, std::max(0, x0));
    const TileRect tr = tileRect(t);
    if (x1 > tr.x1 && x1 > x0) return nullptr;
    if (onDemand) {
        // Not prepared ahead: read now (the frame waits for it).
        // A small band whole (a screen's frames often sit side by side), a tall one that tile.
        const size_t bandBytes = static_cast<size_t>(bandBottom(b) - bandTop(b)) * w_ * 4;
        // Read ahead on the worker and not up yet: it goes up now, without reading again.
        auto read = u->arrived.find(b);
        if (!u->bands[static_cast<size_t>(t)] && read != u->arrived.end())
            uploadTiles(*u, {t}, read->second.first.get(), read->second.second);
        if (!u->bands[static_cast<size_t>(t)]) ++gReadsDrawing;
        if (!u->bands[static_cast<size_t>(t)] && (!loadTiles(*u, b, bandBytes <= kSyncBandBytes ? std::vector<int>{} : std::vector<int>{t}) ||
                                                  !u->bands[static_cast<size_t>(t)]))
            return nullptr;
        u->lastDrawn[static_cast<size_t>(t)] = framesOf()[r];
    }
    left = tr.x0, top = tr.y0;
    id = u->ids[static_cast<size_t>(t)];
    return u->bands[static_cast<size_t>(t)];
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

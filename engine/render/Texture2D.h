// Texture2D.h: an image in memory (an SDL surface) uploaded lazily to each renderer that draws it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/PngRowReader.h"
#include "engine/core/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

// Stored rows [y0, y1) of an image, every pixel, compressed (zstd, fast level): art packs
// 20-30 fold and unpacks at gigabytes a second, so a tile read again costs a fraction of a
// millisecond instead of inflating, unfiltering and resampling its rows from the file.
struct PackedRows {
    int y0 = 0, y1 = 0;
    std::vector<uint8_t> bytes;
};

class Texture2D : public Ref {
public:
    // An image file read on any thread: its own and stored sizes and, unless the image is large
    // enough to be kept in bands read again from the file when drawn, its stored pixels.
    struct FileImage {
        SDL_Surface* pixels = nullptr;  // owned until a texture takes it
        int lw = 0, lh = 0, w = 0, h = 0;
        bool opaque = false;
        // Where a later read may start: source rows and the reader's state before them.
        std::vector<std::pair<int, std::shared_ptr<const PngRowReader::Mark>>> marks;
        // The stored pixels, compressed in blocks of rows (see PackedRows).
        std::vector<PackedRows> packed;
    };
    // Reads a file at a scale (see resampleArea). Large row-readable PNGs are only read through
    // when `deferLarge` (checked, marked), never held whole. False when unreadable.
    static bool readImageFile(const std::string& fullPath, uint32_t maxSide, float scaleX, float scaleY,
                              bool deferLarge, FileImage& out);
    // The texture of a file read so (takes its pixels); reloadable from the file.
    static Ptr<Texture2D> createWithFileImage(FileImage& image, const std::string& fullPath);

    // Takes ownership of the surface (converted to ARGB8888 if needed). Null on failure.
    static Ptr<Texture2D> createWithSurface(SDL_Surface* surface);
    // The same for pixels resampled from an image of logicalW x logicalH: sizes, frame rects
    // and texture coordinates stay in the image's own pixels, drawing maps them onto these.
    static Ptr<Texture2D> createWithSurface(SDL_Surface* stored, int logicalW, int logicalH);
    // Decodes a PNG or WebP file (a full path); null when unreadable. A scale other than 1
    // keeps the image resampled by it (see resampleArea), e.g. to the frame's scale.
    static Ptr<Texture2D> createWithFile(const std::string& fullPath, float scaleX = 1, float scaleY = 1);
    // Decoding alone, safe on a worker thread: an ARGB8888 surface or null.
    // Refuses (null, with a log line) an image whose header claims a side above maxSide.
    static SDL_Surface* decodeFile(const std::string& fullPath, uint32_t maxSide = kMaxArtSide);
    // The cap for a file: smaller for what lies in the writable (download) folder. Main thread.
    static uint32_t decodeCapFor(const std::string& fullPath);
    ~Texture2D() override;

    // The image's own size in pixels (what frame rects and texture coordinates refer to).
    int getPixelsWide() const { return lw_; }
    int getPixelsHigh() const { return lh_; }
    // The pixels held and uploaded: the image's own unless it was resampled.
    int getStoredWidth() const { return w_; }
    int getStoredHeight() const { return h_; }
    bool isResampled() const { return w_ != lw_ || h_ != lh_; }
    // Stored pixels per image pixel.
    float getStoredScaleX() const { return lw_ > 0 ? static_cast<float>(w_) / lw_ : 1.0f; }
    float getStoredScaleY() const { return lh_ > 0 ? static_cast<float>(h_) / lh_ : 1.0f; }
    // Size in design units: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    // The decoded pixels (stored size); a file's texture drops them once uploaded and decodes
    // (and resamples) the file again when asked (null if that fails).
    SDL_Surface* getSurface() const;
    // Pixels held in memory now (false once dropped after an upload).
    bool hasDecodedPixels() const { return surface_ != nullptr; }
    // Lets go of the decoded pixels when the file can give them back and every renderer that
    // draws the texture has its upload.
    void dropPixelsIfReloadable();
    // The texture's image is the file at its path: its pixels may be dropped after uploads.
    void setReloadableFromFile(bool r) { reloadable_ = r; }
    bool isReloadableFromFile() const { return reloadable_; }
    // Every pixel fully opaque: copies may skip blending (same pixels, less work).
    bool isOpaque() const { return opaque_; }
    // Every pixel of a region (image pixels, top-left origin) fully opaque; false without pixels.
    bool isRegionOpaque(const Rect& r) const;
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }

    // The uploaded texture for a renderer (created on first use; nearest sampling, blended).
    // Of an image kept in bands (see setRegions) it is the first band.
    SDL_Texture* textureFor(SDL_Renderer* r);
    // Where a large image may be cut into bands of rows, and each band across into tiles, each
    // its own renderer texture, so no one frame makes (and fills) a texture of tens of
    // megabytes and a screen holds only the tiles it draws: the regions drawn from it (image
    // pixels), none of which a cut crosses. Only before the first upload.
    void setRegions(const std::vector<Rect>& regions);
    int bandCount() const { return static_cast<int>(bandRows_.size()) - 1; }
    int tileCount() const { return tileBase_.back(); }
    // The band a stored row lies in, and the tile of a band a stored column lies in.
    int bandOfRow(int y) const;
    int tileAt(int band, int x) const;
    int bandTop(int band) const { return bandRows_[static_cast<size_t>(band)]; }
    int bandBottom(int band) const { return bandRows_[static_cast<size_t>(band) + 1]; }
    struct TileRect {
        int x0, y0, x1, y1, band;  // stored pixels
    };
    TileRect tileRect(int tile) const;
    size_t tileBytes(int tile) const;
    // The tile holding stored columns [x0, x1) of rows [y0, y1) uploaded to a renderer, its
    // top-left stored pixel and upload number; null when the area crosses a cut (or no upload
    // could be made).
    SDL_Texture* tileFor(SDL_Renderer* r, int x0, int x1, int y0, int y1, int& left, int& top, uint64_t& id);
    // Uploads up to `rows` more rows for a renderer ahead of use, so a screen's first frame
    // finds its sheets ready; true once the whole image is up.
    bool uploadAhead(SDL_Renderer* r, int rows);

    // A sheet of a file kept in bands holds only the tiles drawn: each is read from the file
    // (from the nearest mark) when first drawn or prepared, and let go once no frame drew it
    // for a while (bandIdleFrames), so a screen keeps only the parts of its sheets it shows.
    bool bandsOnDemand() const { return reloadable_ && !path_.empty() && bandCount() > 1 && marksKnown_; }
    // Ahead of a screen: true if the tiles holding stored pixels [x0, x1) x [y0, y1) are up to
    // a renderer; the missing ones are noted for loadWanted.
    // Noted for loadWantedAhead instead when `ahead`.
    bool prepareRegion(SDL_Renderer* r, int x0, int y0, int x1, int y1, bool ahead = false);
    // Loads noted tiles, a band (one read of its rows) at a time, while `budget` bytes of rows
    // to read last; true once none is left.
    static bool loadWanted(SDL_Renderer* r, size_t& budget);
    // As loadWanted for tiles noted ahead, with the rows read on a worker: a call sends those bands not being read
    // yet to it and uploads the tiles of bands read since, while `budget` bytes of tiles last
    // (the first band whatever its size); true once nothing is noted, being read or read. The
    // reads come back through the main queue (a task in flight each until then).
    static bool loadWantedAhead(SDL_Renderer* r, size_t budget);
    bool isTileResident(SDL_Renderer* r, int tile) const;
    size_t residentBandBytes(SDL_Renderer* r) const;
    // Stored rows [y0, y1), columns [x0, x1) (-1: to the right edge), in a new surface (from
    // the pixels held, else the file); null if unreadable.
    SDL_Surface* readRows(int y0, int y1, int x0 = 0, int x1 = -1) const;
    // A band's stored columns [x0, x1) from the packed rows or the file (any thread: neither
    // changes once loaded), and their arrival on the main thread.
    SDL_Surface* readBandColumns(int band, int x0, int x1) const;
    void bandArrived(SDL_Renderer* r, int band, int x0, std::shared_ptr<SDL_Surface> px);
    // After each frame a renderer drew: tiles of on-demand sheets not drawn in the last
    // bandIdleFrames of its frames go.
    static void frameDrawn(SDL_Renderer* r);
    static void setBandIdleFrames(uint64_t frames);
    // How many times a draw found a tile missing and read it there and then, over the run.
    static uint64_t readsWhileDrawing();
    static uint64_t bandIdleFrames();
    // Bytes of band textures resident for a renderer, over every texture (for `memory`).
    static size_t residentBytes(SDL_Renderer* r);
    bool isUploadedTo(SDL_Renderer* r) const;
    // A number naming the pixels of this texture's upload to a renderer, never given to
    // another upload (0: none), so frames can be compared by what they copy.
    uint64_t uploadId(SDL_Renderer* r) const;
    // Call after changing the surface's pixels so every renderer uploads again (and the
    // opacity is looked at again).
    void surfaceChanged();
    // A renderer going away drops its uploads from every texture.
    static void forgetRenderer(SDL_Renderer* r);
    static size_t liveCount();
    static std::vector<Texture2D*> liveTextures();
    // Bytes uploaded to a renderer (resident bands, or the whole image once up).
    size_t uploadedBytes(SDL_Renderer* r) const;

private:
    Texture2D() = default;
    mutable SDL_Surface* surface_ = nullptr;
    bool reloadable_ = false;
    int w_ = 0, h_ = 0;    // stored
    int lw_ = 0, lh_ = 0;  // the image's own
    bool opaque_ = false;
    std::string path_;
    std::vector<int> bandRows_;  // band edges in stored rows: 0, ..., h_
    std::vector<std::vector<int>> bandCols_;  // each band's tile edges in stored columns: 0, ..., w_
    std::vector<int> tileBase_;               // each band's first tile; tileCount() last
    void resetTiles();
    std::vector<Rect> regions_;  // what setRegions was told
    struct Upload {
        SDL_Renderer* renderer;
        std::vector<SDL_Texture*> bands;  // by tile; made as their first row arrives
        std::vector<uint64_t> ids;
        int rowsDone;  // rows copied so far; the upload is usable once all h_ are in
        std::vector<uint64_t> lastDrawn;  // on demand: the renderer's frame each tile was last drawn in
        std::map<int, std::vector<int>> wanted;  // tiles a prepare found missing, by band
        std::map<int, std::vector<int>> wantedAhead;  // the same, asked for to be read on the worker
        std::set<int> reading;  // bands being read on the worker
        std::map<int, std::pair<std::shared_ptr<SDL_Surface>, int>> arrived;  // read, with their first column
    };
    SDL_Texture* makeTile(Upload& u, int tile);
    // The missing tiles of a band among `want` (all when empty), from one read of its rows.
    bool loadTiles(Upload& u, int band, const std::vector<int>& want);
    std::vector<int> missingTiles(const Upload& u, int band, const std::vector<int>& want) const;
    // Uploads those of `tiles` not up yet that px (a band's rows from column x0) holds; how many.
    size_t uploadTiles(Upload& u, const std::vector<int>& tiles, SDL_Surface* px, int x0);
    SDL_Surface* readRowsFrom(int y0, int y1, int x0, int x1, bool held) const;
    size_t readCost(int band) const;
    void releaseTile(Upload& u, int tile);
    std::vector<std::pair<int, std::shared_ptr<const PngRowReader::Mark>>> marks_;
    bool marksKnown_ = false;  // read through once: bands may be read on their own
    std::vector<PackedRows> packed_;  // every stored row, when the read-through packed them
    // Rows [y0, y1), columns [x0, x1) from packed_ into out; false when they do not cover them.
    bool unpackRows(int y0, int y1, int x0, int x1, SDL_Surface* out) const;
    Upload* uploadFor(SDL_Renderer* r);
    bool copyRows(Upload& u, int rows);
    std::vector<Upload> uploads_;
};

}  // namespace eng

// Texture2D.h: an image in memory (an SDL surface) uploaded lazily to each renderer that draws it.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/ImageHeader.h"
#include "engine/core/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

class Texture2D : public Ref {
public:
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
    // Where a large image may be cut into bands of rows, each its own renderer texture, so no
    // one frame makes (and fills) a texture of tens of megabytes: the regions drawn from it
    // (image pixels), none of which a cut crosses. Only before the first upload.
    void setRegions(const std::vector<Rect>& regions);
    int bandCount() const { return static_cast<int>(bandRows_.size()) - 1; }
    // The band holding stored rows [y0, y1) uploaded to a renderer, and the band's first
    // row and upload number; null when the rows cross a cut (or no upload could be made).
    SDL_Texture* bandFor(SDL_Renderer* r, int y0, int y1, int& bandTop, uint64_t& id);
    // The band a stored row lies in.
    int bandOfRow(int y) const;
    int bandTop(int band) const { return bandRows_[static_cast<size_t>(band)]; }
    int bandBottom(int band) const { return bandRows_[static_cast<size_t>(band) + 1]; }
    // Uploads up to `rows` more rows for a renderer ahead of use, so a screen's first frame
    // finds its sheets ready; true once the whole image is up.
    bool uploadAhead(SDL_Renderer* r, int rows);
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

private:
    Texture2D() = default;
    mutable SDL_Surface* surface_ = nullptr;
    bool reloadable_ = false;
    int w_ = 0, h_ = 0;    // stored
    int lw_ = 0, lh_ = 0;  // the image's own
    bool opaque_ = false;
    std::string path_;
    std::vector<int> bandRows_;  // band edges in stored rows: 0, ..., h_
    std::vector<Rect> regions_;  // what setRegions was told
    struct Upload {
        SDL_Renderer* renderer;
        std::vector<SDL_Texture*> bands;  // made as their first row arrives
        std::vector<uint64_t> ids;
        int rowsDone;  // rows copied so far; the upload is usable once all h_ are in
    };
    Upload* uploadFor(SDL_Renderer* r);
    bool copyRows(Upload& u, int rows);
    std::vector<Upload> uploads_;
};

}  // namespace eng

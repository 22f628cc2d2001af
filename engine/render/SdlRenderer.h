// SdlRenderer.h: the drawing shared by the window and offscreen backends, on an SDL_Renderer.
//
// A frame is recorded as a list of drawing steps (DrawOp) and issued at endFrame. With partial
// redraw on, only the rectangles where this frame's steps differ from the last one's are drawn
// again (cleared, then every step that touches them, clipped to them); the rest of the frame
// keeps its pixels, which are the same as a full redraw would give. Steps wholly under a later
// opaque step are dropped first. When a whole frame changes over still first steps (a fade over
// a scene), the picture after those steps is kept as a layer and copied instead of drawn again.
// On a software renderer, copies that tint, fade, mirror or scale are drawn through baked
// textures (BakeCache), so the frame itself only takes plain copies; when the frame is a
// surface of ours, those plain copies and solid fills are done by SoftBlit on its pixels
// (same pixels as SDL's blitters, several times faster), everything else by SDL. Stencil clips are drawn without reading pixels back: the stencil goes into colour
// masks, the pixels under the clip are kept in a texture, and masked copy and add put the
// discarded part back; the stencil's threshold is applied when the masks are drawn.
#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/BakeCache.h"
#include "engine/render/PixelJobs.h"
#include "engine/render/DrawOp.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftTriangles.h"

namespace eng {

// One SDL drawing call as the renderer issued it, for replaying the same pixel work raw.
struct SdlCall {
    // ReadBack: the current target's pixels at src into texture at dst. Move: the current
    // target's pixels at src put at dst (the same size), as SDL would: through a texture.
    enum class Kind : uint8_t { Copy, Fill, Geometry, ClipRect, Target, ReadBack, Move };
    Kind kind = Kind::Copy;
    SDL_Texture* texture = nullptr;  // Target: the render target (null: the renderer's own)
    SDL_Rect src{}, dst{};  // Copy, ReadBack: both; Fill: dst; ClipRect: dst (w 0: none)
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Color color{255, 255, 255, 255};  // colour and alpha mod, or the fill colour
    uint8_t flip = 0;                     // Copy: SDL_RendererFlip
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Issues recorded calls on a renderer, nothing else.
void replaySdlCalls(SDL_Renderer* r, const std::vector<SdlCall>& calls);

class SdlRenderer : public Renderer {
public:
    ~SdlRenderer() override;

    Size getFrameSize() const override { return frame_; }
    void beginFrame(const Color4B& clear) override;
    void endFrame() override;

    void drawQuad(const AffineTransform& nodeToWorld, const TexQuad& q) override;
    void drawTriangles(const AffineTransform& nodeToWorld, Texture2D* texture, const Vertex* v,
                       int count, const int* indices, int indexCount,
                       BlendMode blend = BlendMode::Normal) override;

    void beginClip() override;
    void beginClipStencil(float alphaThreshold) override;
    void endClip(float alphaThreshold, bool inverted) override;

    void pushScissor(const AffineTransform& nodeToWorld, const Rect& local) override;
    void popScissor() override;

    bool prepareFrames(const std::vector<const SpriteFrame*>& frames) override;
    bool preparePicture(Node& root, int bands = 4) override;
    bool hasPicture() const override { return pictureValid_; }
    void reservePicture() override;
    void reserveLayer() override;
    bool uploadAhead(Texture2D* t, size_t bytes) override;

protected:
    bool finishPrepare() override;

public:
    bool readPixels(std::vector<uint32_t>& argb, int& w, int& h) override;
    bool savePng(const std::string& path) override;

    SDL_Renderer* sdl() const { return sdl_; }
    // Plain copies for axis-aligned quads (on by default); off draws everything as geometry.
    void setFastPathEnabled(bool on) { fastPath_ = on; }
    bool isFastPathEnabled() const { return fastPath_; }
    // Draws only what changed since the last frame (off by default: every frame is whole).
    void setPartialRedrawEnabled(bool on);
    bool isPartialRedrawEnabled() const { return partial_; }
    // Tinted, faded, mirrored and scaled copies through baked textures (on for software
    // renderers, where it saves most of their cost).
    void setBakingEnabled(bool on);
    bool isBakingEnabled() const { return baking_; }
    // The next frame is drawn whole (its target lost its pixels, or a test wants a reference).
    void invalidateFrame() { wholeNext_ = true; }
    bool isSoftware() const { return software_; }
    // Frame pixels the last issued frame drew again: the whole frame, some rectangles, or none.
    const std::vector<SDL_Rect>& lastChangedRects() const { return changedRects_; }
    const BakeCache& bakes() const { return bakes_; }
    // Threads the compositor's fills and copies onto the frame may use (1 or 2; by default two
    // where the process has two cores), and how many batches ran on two.
    void setPixelThreads(int n) { pixelJobs_.setThreads(n); }
    uint64_t pixelSplitRuns() const { return pixelJobs_.splitRuns(); }
    // Appends every drawing call of the frames that follow (null: stop recording).
    void setCallLog(std::vector<SdlCall>* log) { log_ = log; }

protected:
    SdlRenderer();
    // Takes the renderer; the frame is w x h pixels.
    void attach(SDL_Renderer* r, int w, int h);
    // A frame surface of ours (ARGB8888, w x h) and SDL's software renderer drawing into it;
    // false (nothing made) when SDL cannot make them.
    static bool makeSoftwareFrame(int w, int h, SDL_Surface*& surface, SDL_Renderer*& renderer);
    void detach();
    void setFrameSizePx(int w, int h);
    // The texture the frame is drawn into (null: the renderer's own output).
    virtual SDL_Texture* frameTarget() { return nullptr; }
    // The renderer's own output as pixels we may write (null: SDL's alone). With it, plain
    // copies and fills into the frame skip SDL.
    virtual SDL_Surface* frameSurface() { return nullptr; }
    // After a frame is complete (the window presents it here).
    virtual void frameDone() {}

    SDL_Renderer* sdl_ = nullptr;
    Size frame_;

private:
    // Targets of one level of stencil clips, as large as the biggest region yet.
    struct MaskLevel {
        SDL_Texture* in = nullptr;   // white where the stencil passes, black elsewhere
        SDL_Texture* out = nullptr;  // the opposite
        SDL_Texture* saved = nullptr;
        int w = 0, h = 0;
    };
    struct OpenClip {
        size_t contentStart = 0, stencilStart = 0;
        bool inStencil = false;
    };
    // A thresholded stencil region made binary once: white (or black) and opaque where the
    // alpha passes, transparent elsewhere.
    struct BinaryMask {
        uint64_t textureId = 0;
        SDL_Rect src{};
        int threshold = 0;
        SDL_Texture* white = nullptr;
        SDL_Texture* black = nullptr;
        uint64_t lastFrame = 0;
    };

    AffineTransform pixelTransform(const AffineTransform& nodeToWorld) const;
    SDL_Rect currentClip() const;
    SDL_Rect clipped(const SDL_Rect& box, const SDL_Rect& clip) const;
    bool inStencil() const { return !open_.empty() && open_.back().inStencil; }
    void record(DrawOp& op);
    // A copy from a texture kept in bands: from the band holding its rows (split when they
    // cross a cut).
    void recordBanded(DrawOp& op, Texture2D& tex);
    // Texture coordinates moved onto the band holding them; false without an upload.
    bool toBand(DrawOp& op, Texture2D& tex, SDL_Vertex* v, int count);
    static SDL_Texture* bandsPending();
    // While preparing: the tiles of a region (image pixels) up ahead of the first frame; false
    // while some are still to come.
    bool prepareBands(Texture2D& tex, const Rect& image, bool ahead = false);
    void recordGeometry(DrawOp& op, const SDL_Vertex* v, int count, const int* idx, int indexCount);

    // Steps wholly under a later opaque step (one that writes every pixel of its box) change
    // nothing the frame shows: they go before the frame is compared and issued.
    void dropHidden();
    // Wholly under one of the opaque steps dropHidden found.
    bool covered(const SDL_Rect& r) const;
    // Issuing.
    void issueFrame();
    // A whole frame started from the prepared picture, when it differs from it little enough.
    bool issueFromPicture();
    // keep: its texture stays for the next picture (made anew, a frame-sized texture is some
    // milliseconds of clearing fresh memory), until nobody drew a picture for a while.
    void dropPicture(bool keepTexture = false);
    // Clears and draws the recorded steps over the rectangles of a plan.
    void issueRects(const std::vector<SDL_Rect>& rects);
    // Moves the frame's rows of `kept` from dy rows above (below, dy < 0) onto it.
    void moveRows(const SDL_Rect& kept, int dy);
    // Leading steps two op lists share, ending outside any masked group.
    size_t commonPrefix(const std::vector<DrawOp>& a, const DrawGeometry& ga, const std::vector<DrawOp>& b,
                        const DrawGeometry& gb) const;
    // In a whole frame drawn again over the last one's first steps: draws those, keeps the
    // picture so far as the layer and returns how many steps it holds (0: none kept). From the
    // target: the target still shows the last frame, which began with those steps; the layer
    // is copied from it once the steps after them are undone (drawn again without them).
    size_t keepLayer(bool fromTarget);
    void issueRange(size_t from, size_t to, const std::vector<SDL_Rect>* rects);
    size_t issueMaskGroup(size_t begin, const std::vector<SDL_Rect>* rects);
    void issueOp(const DrawOp& op, const SDL_Rect& clip);
    void issueCopy(const DrawOp& op);
    void drawStencil(size_t from, size_t to, const DrawOp& group, SDL_Texture* into, bool white);
    SDL_Texture* binaryMask(const DrawOp& op, int threshold, bool white);
    MaskLevel& maskLevel(int depth, int w, int h);
    void bind(SDL_Texture* target);
    void setClip(const SDL_Rect& clip);
    void fillRect(const SDL_Rect& r, SDL_Color c, SDL_BlendMode mode);
    void copy(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode mode, SDL_Color c, uint8_t flip = 0);
    void geometry(SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni, SDL_BlendMode mode);
    // The compositor's part: true when it did the call (the frame bound, a 1:1 copy without
    // tint, flip or other blending from pixels it can read, or a plain or blended fill).
    bool directCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode mode, SDL_Color c,
                    uint8_t flip);
    bool directFill(const SDL_Rect& r, SDL_Color c, SDL_BlendMode mode);
    // A scaled or tinted copy as its bake and the bake's copy would draw it, straight onto the
    // frame within the bound clip, from `from`'s region src (the op's own texture and source,
    // or a kept bake of its size alone); logScratchBake logs the calls of that bake and copy.
    bool directScaledCopy(const DrawOp& op, SDL_Texture* from, const SDL_Rect& src);
    void logScratchBake(const DrawOp& op, SDL_Texture* frame, const SDL_Rect& clip);
    // A bake just made, as the calls that made it, so a replay does the same work.
    void logBakeMade(const BakeCache::Key& k, SDL_Texture* source, SDL_Texture* baked);
    // Blended textured triangles of one colour: SDL rasterises them unblended and white into a
    // cleared scratch frame (several times faster than its blended path), the compositor
    // modulates and blends the result as SDL's blended path would.
    bool directGeometry(SDL_Texture* t, const SDL_Vertex* v, int n, const int* idx, int ni, SDL_BlendMode mode);
    // The frame pixels the bound clip lets a call at r change; null when the frame is not ours
    // or not bound. Flushes SDL's queued work first.
    uint32_t* directTarget(const SDL_Rect& r, SDL_Rect& out);
    // The frame's pixels at `from` into `into` at `to` (the frame is bound).
    void readBack(SDL_Texture* into, const SDL_Rect& from, const SDL_Rect& to);
    void clearTargets();
    bool readRect(SDL_Texture* target, int x, int y, int w, int h, std::vector<uint32_t>& out);

    bool fastPath_ = true;
    bool partial_ = false;
    bool baking_ = true;
    bool software_ = false;
    bool readableBakes_ = false;
    bool wholeNext_ = true;
    std::vector<SdlCall>* log_ = nullptr;
    std::vector<SDL_Rect> changedRects_;

    // The frame being recorded and the last one issued.
    std::vector<DrawOp> ops_, lastOps_;
    DrawGeometry geo_, lastGeo_;
    Color4B clear_{0, 0, 0, 255}, lastClear_{0, 0, 0, 0};
    SDL_Texture* lastTarget_ = nullptr;
    // The picture after a frame's first steps, kept while frames keep beginning with them.
    SDL_Texture* layer_ = nullptr;
    bool layerValid_ = false;
    std::vector<DrawOp> layerOps_;
    DrawGeometry layerGeo_;
    // A frame drawn ahead (preparePicture): its steps, its clear and how many bands are done.
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* spareTexture_ = nullptr;  // a shown picture's, for the next one
    bool pictureValid_ = false;
    bool drawingPicture_ = false;
    int pictureBands_ = 1, pictureBandsDone_ = 0;
    uint64_t pictureFrame_ = 0;
    std::vector<DrawOp> pictureOps_;
    DrawGeometry pictureGeo_;
    Color4B pictureClear_;
    std::vector<OpenClip> open_;
    std::vector<SDL_Rect> covers_;
    struct Scissor {
        int x0, y0, x1, y1;
    };
    std::vector<Scissor> scissors_;

    // Issue state.
    SDL_Texture* bound_ = nullptr;
    SDL_Rect boundClip_{0, 0, -2, -2};
    std::vector<SDL_Vertex> scratchVertices_;
    std::vector<softtri::Corner> corners_;
    BakeCache bakes_;
    PixelJobs pixelJobs_;
    std::vector<MaskLevel> masks_;
    std::vector<BinaryMask> binaryMasks_;
    uint64_t frameNo_ = 0;
};

}  // namespace eng

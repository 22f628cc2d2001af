// Renderer.h: the interface every drawing backend (window, offscreen, null) implements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class Node;
class Texture2D;
class SpriteFrame;

enum class BlendMode : uint8_t { Normal, Additive };

// A vertex in node space (design units, y up); uv is normalised over the whole texture.
struct Vertex {
    Vec2 pos;
    Color4B color;
    Vec2 uv;
};

// One textured (or, without texture, solid) rectangle of a node.
struct TexQuad {
    Texture2D* texture = nullptr;
    Rect local;            // node space, y up
    Rect src;              // texture pixels, top-left origin: the region as stored
    bool rotated = false;  // the region holds the image turned 90 degrees clockwise
    bool flipX = false, flipY = false;
    Color4B color;         // tint and opacity; straight (not premultiplied) alpha
    BlendMode blend = BlendMode::Normal;
    bool opaque = false;   // every pixel of src is fully opaque (an opaque atlas frame)
};

// Counters the tests and benches read; reset by the owner when it likes.
struct RenderStats {
    uint64_t framesDrawn = 0;
    uint64_t quads = 0;
    uint64_t fastQuads = 0;  // drawn as a plain copy or fill
    uint64_t triangles = 0;
    uint64_t clips = 0;
    uint64_t partialFrames = 0;  // frames drawn again only where they changed (or not at all)
    uint64_t redrawnPixels = 0;  // pixels cleared and drawn again
    uint64_t softBlits = 0;      // copies and fills the compositor did instead of SDL
    uint64_t shiftedFrames = 0;  // scrolled frames made by moving the last one's pixels
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // The frame size in pixels; design units are mapped onto it by the director.
    virtual Size getFrameSize() const = 0;
    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;
    // The null backend draws nothing; nodes may skip building geometry for it.
    virtual bool isNull() const { return false; }

    // Design units -> frame pixels (y up). Unless fixed, beginFrame takes the director's.
    void setDesignToFrame(const AffineTransform& t) {
        designToFrame_ = t;
        fixedView_ = true;
    }
    void useDirectorView() { fixedView_ = false; }
    const AffineTransform& getDesignToFrame() const { return designToFrame_; }
    // Frame pixels per design unit (the larger axis), for rendering text and gradients sharp.
    float getPixelScale() const;
    // Frame pixels (y up) added to where everything drawn lands until popped: scrolled content
    // put on whole pixels, so one scroll frame is the last one moved by whole rows.
    void pushPixelOffset(Vec2 d) {
        offsetStack_.push_back(pixelOffset_);
        pixelOffset_ = Vec2(pixelOffset_.x + d.x, pixelOffset_.y + d.y);
    }
    void popPixelOffset() {
        if (offsetStack_.empty()) return;
        pixelOffset_ = offsetStack_.back();
        offsetStack_.pop_back();
    }
    Vec2 getPixelOffset() const { return pixelOffset_; }

    // Primitives; nodeToWorld maps node space to design space.
    virtual void drawQuad(const AffineTransform& nodeToWorld, const TexQuad& q) { ++stats_.quads; }
    // Indexed triangles; texture may be null for solid colour.
    virtual void drawTriangles(const AffineTransform& nodeToWorld, Texture2D* texture,
                               const Vertex* v, int count, const int* indices, int indexCount,
                               BlendMode blend = BlendMode::Normal) {
        stats_.triangles += indexCount / 3;
    }

    // Clipping: content drawn between beginClip and beginClipStencil is kept where the
    // stencil drawn between beginClipStencil and endClip has alpha above the threshold
    // (threshold >= 1: wherever the stencil has geometry), or the opposite when inverted.
    virtual void beginClip() { ++stats_.clips; }
    virtual void beginClipStencil(float alphaThreshold) {}
    virtual void endClip(float alphaThreshold, bool inverted) {}

    // Rectangular clipping (cheap, exact): drawing is limited to the node-space rectangle
    // (its bounding box when turned), intersected with any enclosing one, until popScissor.
    virtual void pushScissor(const AffineTransform& nodeToWorld, const Rect& local) {}
    virtual void popScissor() {}

    // Walks a scene (or any subtree) as a frame would, without drawing: labels lay out their
    // pixels and textures go up, so the scene's first frame finds them ready; with bakes, also
    // what a renderer makes once for the copies it draws (tinted, scaled). Call it outside a
    // frame (between two frames). With a label budget (>= 0) labels lay out their pixels while
    // their costs fit it (see takeLabelBudget); sheets kept in tiles read at most kPrepareBytes
    // of rows a call for the tiles
    // the scene draws. False when some labels or tiles were left for another call (call again
    // in a later frame, before showing the scene).
    // With a bake budget (>= 0), bakes not made yet are made only while their pixels fit it.
    bool prepare(Node& root, bool bakes = false, long labelBudget = -1, long bakePixelBudget = -1);
    static constexpr size_t kPrepareBytes = size_t(1) << 19;
    bool isPreparing() const { return preparing_; }
    // A label about to lay out its pixels while preparing, at a cost (about its glyphs' frame
    // pixels): false once the budget is spent. The first label of a call is laid out whatever
    // its cost, so every call gets further.
    bool takeLabelBudget(long cost);
    // A new bake of that many pixels while preparing: false once the budget is spent.
    bool takeBakeBudget(long pixels);

    // Makes the pixels of these sprite frames ready ahead of drawing them (the frames of an
    // animation still to run, a screen built hidden), reading at most kPrepareBytes of rows a
    // call (the first band whatever its cost). True once all of them are there; calling it
    // again while they are counts as drawing them, so they stay. Call it between frames.
    virtual bool prepareFrames(const std::vector<const SpriteFrame*>& frames) { return true; }

    // Draws the frame that will show a scene before it is shown, a band of rows a call (between
    // frames, one call a frame): the frame that then shows the scene starts from this picture
    // and draws again only where it differs. True once the picture is whole (at once on a
    // backend that keeps none). A call for a scene drawn differently starts the picture over.
    virtual bool preparePicture(Node& root, int bands = 4) { return true; }
    // Makes the frame-sized texture the next picture is drawn into, when there is none to
    // reuse: a frame of its own ahead of the first band, as making it touches every pixel.
    virtual void reservePicture() {}
    // Makes the frame-sized texture a fade over a still frame keeps that frame in, ahead of a
    // screen that will fade in so (its own frame, for the same reason).
    virtual void reserveLayer() {}
    // Ready to show the scene it was last drawn for.
    virtual bool hasPicture() const { return false; }

    // Moves up to `bytes` of a texture's pixels to this renderer ahead of its first draw;
    // true once all of it is there (backends without uploads: at once).
    virtual bool uploadAhead(Texture2D* t, size_t bytes) { return true; }

    // The last drawn picture (ARGB8888, rows top to bottom); false without pixels.
    virtual bool readPixels(std::vector<uint32_t>& argb, int& w, int& h) { return false; }
    virtual bool savePng(const std::string& path) { return false; }

    RenderStats& stats() { return stats_; }

protected:
    void pullDirectorView();
    // After a prepare's walk: loads what it found missing, within prepareBudget_; true when done.
    virtual bool finishPrepare() { return true; }

    AffineTransform designToFrame_;
    Vec2 pixelOffset_;
    std::vector<Vec2> offsetStack_;
    bool fixedView_ = false;
    bool preparing_ = false;
    bool preparingBakes_ = false;
    bool prepareReady_ = true;
    size_t prepareBudget_ = 0;
    // Spends cost from a preparation budget (< 0: none); false once it is spent.
    bool takeBudget(long& budget, long cost);
    long labelBudget_ = -1;
    long bakeBudget_ = -1;
    bool prepareComplete_ = true;
    RenderStats stats_;
};

}  // namespace eng

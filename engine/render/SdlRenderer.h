// SdlRenderer.h: the drawing shared by the window and offscreen backends, on an SDL_Renderer.
#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

// One SDL drawing call as the renderer issued it, for replaying the same pixel work raw.
struct SdlCall {
    enum class Kind : uint8_t { Copy, Fill, Geometry, ClipRect, Clear };
    Kind kind = Kind::Copy;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{}, dst{};  // Copy: both; Fill: dst; ClipRect: dst (w 0: none)
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Color color{255, 255, 255, 255};  // colour and alpha mod, or the fill or clear colour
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

    bool uploadAhead(Texture2D* t, size_t bytes) override;
    bool readPixels(std::vector<uint32_t>& argb, int& w, int& h) override;
    bool savePng(const std::string& path) override;

    SDL_Renderer* sdl() const { return sdl_; }
    // Plain copies for axis-aligned quads (on by default); off draws everything as geometry.
    void setFastPathEnabled(bool on) { fastPath_ = on; }
    bool isFastPathEnabled() const { return fastPath_; }
    // Appends every drawing call of the frames that follow, each frame starting with its
    // Clear (null: stop recording).
    void setCallLog(std::vector<SdlCall>* log) { log_ = log; }

protected:
    SdlRenderer();
    // Takes the renderer; the frame is w x h pixels.
    void attach(SDL_Renderer* r, int w, int h);
    void detach();
    void setFrameSizePx(int w, int h);
    // The texture the frame is drawn into (null: the renderer's own output).
    virtual SDL_Texture* frameTarget() { return nullptr; }
    // After a frame is complete (the window presents it here).
    virtual void frameDone() {}

    SDL_Renderer* sdl_ = nullptr;
    Size frame_;

private:
    struct Box {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        void add(float x, float y) {
            if (x < x0) x0 = x;
            if (y < y0) y0 = y;
            if (x > x1) x1 = x;
            if (y > y1) y1 = y;
        }
        bool empty() const { return x1 < x0 || y1 < y0; }
    };
    struct ClipLayer {
        SDL_Texture* content = nullptr;
        SDL_Texture* mask = nullptr;
        Box contentBox, maskBox;
        bool inMask = false;
        bool solidMask = false;
    };

    AffineTransform pixelTransform(const AffineTransform& nodeToWorld) const;
    void track(float x, float y);
    SDL_Texture* currentTarget();
    SDL_Texture* acquireTarget();
    void releaseTarget(SDL_Texture* t);
    void clearTargets();
    void bindTarget(SDL_Texture* target);
    bool readRect(SDL_Texture* target, int x, int y, int w, int h, std::vector<uint32_t>& out);

    bool fastPath_ = true;
    std::vector<SdlCall>* log_ = nullptr;
    std::vector<SDL_Vertex> scratch_;
    std::vector<ClipLayer> clips_;
    struct Scissor {
        int x0, y0, x1, y1;
    };
    std::vector<Scissor> scissors_;
    std::vector<SDL_Texture*> pool_;
    std::vector<SDL_Texture*> allTargets_;
};

}  // namespace eng

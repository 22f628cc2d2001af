// TextureCache.h: textures by file, loaded at once or decoded on a worker and finished on the main thread.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Texture2D.h"

namespace eng {

class TextureCache {
public:
    static TextureCache* getInstance();

    // Loads (or returns the cached) texture of a file found through FileUtils; null if the
    // file is missing or not a PNG/WebP image. Art is kept at the frame's scale (see
    // setResampleToFrame) so it is drawn 1:1; toFrameScale false keeps the file's own pixels
    // (font pages, whose glyphs are copied by pixel). The first load of a file decides.
    Texture2D* addImage(const std::string& name);
    Texture2D* addImage(const std::string& name, bool toFrameScale);
    // Decodes on a worker; the callback runs on the main thread (MainQueue) with the texture,
    // or null when loading failed. The load counts as a task in flight until the callback ran.
    void addImageAsync(const std::string& name, std::function<void(Texture2D*)> callback);
    // Images loaded from now on are resampled once to the scale they are drawn at without
    // node scaling: the frame's pixels per design unit over the content scale factor, taken
    // from the director when the load starts (while it has a renderer that draws). On by default.
    void setResampleToFrame(bool on) { resampleToFrame_ = on; }
    bool isResampleToFrame() const { return resampleToFrame_; }
    // The scale a load starting now would resample to (1, 1 when none).
    void frameScale(float& sx, float& sy) const;

    // Adds a texture under a key of the caller's choosing (e.g. generated images).
    void addTexture(const std::string& key, Texture2D* texture);

    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    // Drops every texture that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Keys (full paths) of the cached textures, sorted.
    std::vector<std::string> getLoadedTextureKeys() const;
    size_t getTextureCount() const { return textures_.size(); }

    ~TextureCache();
    // Stops the decoder and joins it; later async loads are not started (shutdown).
    void stopWorker();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    void workerLoop();

    struct Job {
        std::string key;
        uint32_t maxSide = 0;
        float scaleX = 1, scaleY = 1;
    };
    bool resampleToFrame_ = true;
    std::map<std::string, Ptr<Texture2D>> textures_;
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> pending_;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::thread worker_;
    bool stopping_ = false;
};

}  // namespace eng

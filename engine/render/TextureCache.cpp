// TextureCache.cpp: one worker decodes images; textures are made and handed out on the main thread.
#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Lifetime.h"
#include "engine/core/MainQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/Resample.h"
#include "engine/services/FileUtils.h"

namespace eng {

// Keeps textures by key, loads them on demand and hands out raw pointers while the map holds the
// references. A synchronous load decodes on the calling thread. An asynchronous one queues a job
// for a single worker, which reads the image and posts the result to the main queue, where the
// texture is made and the waiting callbacks run. The mutex guards the job queue and the stop flag;
// the texture and waiter maps are used without it, so they belong to the main thread.
TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    static const bool registered = [] {
        // The decoder posts into the main queue: it stops before anything else goes away.
        Lifetime::atShutdown(Lifetime::Stage::Workers, [] { cache.stopWorker(); });
        return true;
    }();
    (void)registered;
    return &cache;
}

TextureCache::~TextureCache() { stopWorker(); }

// Runs at shutdown and again from the destructor; the second call finds nothing to join. Queued
// jobs are dropped, but a decode already under way is waited for.
void TextureCache::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::string TextureCache::keyFor(const std::string& name) const {
    if (name.empty()) return {};
    return FileUtils::getInstance()->fullPathForFilename(name);
}

void TextureCache::frameScale(float& sx, float& sy) const {
    sx = sy = 1;
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    if (!resampleToFrame_ || !r || r->isNull()) return;
    const float csf = d->getContentScaleFactor() > 0 ? d->getContentScaleFactor() : 1.0f;
    const AffineTransform t = d->getDesignToFrameTransform();
    auto snap = [](float s) { return std::fabs(s - 1.0f) < 1e-3f ? 1.0f : s; };
    // With t.a = 1.5 and csf = 2 an image is kept at 0.75 of its size. A ratio such as 1.0004
    // snaps to 1, so rounding noise does not cause a resample.
    if (t.a > 0 && t.d > 0) sx = snap(t.a / csf), sy = snap(t.d / csf);
}

Texture2D* TextureCache::addImage(const std::string& name) { return addImage(name, true); }

Texture2D* TextureCache::addImage(const std::string& name, bool toFrameScale) {
    auto known = textures_.find(name);
    // The name is tried as given first, which finds textures registered under a key that is not a
    // path.
    if (known != textures_.end()) return known->second.get();
    std::string key = keyFor(name);
    if (key.empty()) return nullptr;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    float sx = 1, sy = 1;
    if (toFrameScale) frameScale(sx, sy);
    Ptr<Texture2D> t = Texture2D::createWithFile(key, sx, sy);
    if (!t) return nullptr;
    // The scale is not part of the key: whichever load comes first fixes the scale for later
    // callers.
    textures_[key] = t;
    return t.get();
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (key.empty() || !texture) return;
    texture->setPath(key);
    textures_[key] = texture;
}

void TextureCache::addImageAsync(const std::string& name, std::function<void(Texture2D*)> callback) {
    std::string key = keyFor(name);
    // Paired with the endTask in finish, which runs after the callback.
    MainQueue::beginTask();
    auto finish = [callback](Texture2D* t) {
        if (callback) callback(t);
        MainQueue::endTask();
    };
    if (key.empty()) {
        MainQueue::post([finish] { finish(nullptr); });
        return;
    }
    if (Texture2D* t = getTextureForKey(key)) {
        // The reference held by the posted lambda keeps the texture alive if it leaves the cache
        // before the callback runs.
        Ptr<Texture2D> keep(t);
        MainQueue::post([finish, keep] { finish(keep.get()); });
        return;
    }
    auto& waiters = pending_[key];
    waiters.push_back(finish);
    // The first request for a key makes the size 1 and queues the job; a second makes it 2 and
    // just waits for that result.
    if (waiters.size() > 1) return;  // already decoding
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;  // shutting down: the waiters are never called
        // The cap and scale are worked out here because they depend on main-thread state; the
        // worker only reads them from the job.
        Job job{key, Texture2D::decodeCapFor(key)};
        frameScale(job.scaleX, job.scaleY);
        jobs_.push_back(job);
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    }
    cv_.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        // Resampled here too: a sheet at the w1600 scale takes tens of milliseconds. A large
        // sheet is only read through and marked: its bands are read when drawn.
        auto image = std::make_shared<Texture2D::FileImage>();
        const bool ok = Texture2D::readImageFile(job.key, job.maxSide, job.scaleX, job.scaleY, true, *image);
        {
            // Stopped while decoding: the result goes nowhere.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                if (image->pixels) SDL_FreeSurface(image->pixels);
                return;
            }
        }
        MainQueue::post([this, key = job.key, image, ok] {
            Ptr<Texture2D> t;
            // A synchronous load may have cached this key during the decode. That texture wins, so
            // pointers already handed out stay valid, and the new pixels are freed.
            auto existing = textures_.find(key);
            if (existing != textures_.end()) {
                t = existing->second;
                if (image->pixels) SDL_FreeSurface(image->pixels);
            } else if (ok) {
                t = Texture2D::createWithFileImage(*image, key);
                if (t) textures_[key] = t;
            }
            // The list is taken out before any callback runs, so a callback may request the same
            // key again without disturbing this loop.
            auto waiters = std::move(pending_[key]);
            pending_.erase(key);
            for (auto& w : waiters) w(t.get());
        });
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        std::string key = keyFor(name);
        it = key.empty() ? textures_.end() : textures_.find(key);
    }
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (textures_.erase(name)) return;
    std::string key = keyFor(name);
    if (!key.empty()) textures_.erase(key);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means only the cache still holds the texture.
        if (it->second->getReferenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

std::vector<std::string> TextureCache::getLoadedTextureKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, t] : textures_) keys.push_back(k);
    return keys;
}

}  // namespace eng

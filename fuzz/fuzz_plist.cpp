// fuzz_plist.cpp: property lists as read for atlases (sprite frames) and particle emitters.
#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/nodes/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/services/Plist.h"
#include "fuzz/FuzzSupport.h"

// Tries the same text in two readers: parsed into a particle configuration when its root is a
// dictionary, and handed raw to the sprite frame cache whatever the root is. The configuration is
// checked for range and finite values before a system is built from it. The frames are removed at
// the end so that they do not pile up between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    eng::PlistValue root = eng::Plist::parse(xml);
    if (root.isDict()) {
        eng::ParticleConfig c = eng::ParticleConfig::fromPlist(root);
        if (c.maxParticles < 0 || c.maxParticles > 10000) fuzz::broken("particle pool outside its cap");
        if (!std::isfinite(c.life) || !std::isfinite(c.speed) || !std::isfinite(c.emissionRate))
            fuzz::broken("non-finite particle value");
        eng::Ptr<eng::ParticleSystem> p = eng::ParticleSystem::createWithConfig(c, nullptr);
        if (p) p->getEmissionRate();
    }
    // Made once and reused by later inputs, so the cost of the 64 by 64 surface is paid a single
    // time.
    static eng::Ptr<eng::Texture2D> texture =
        eng::Texture2D::createWithSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithData(xml, texture.get(), "fuzz.plist");
    cache->removeSpriteFrames();
    return 0;
}

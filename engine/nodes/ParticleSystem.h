// ParticleSystem.h: a gravity-mode particle emitter read from our .plist emitter files.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

class PlistValue;

// The emitter's settings, as the .plist keys name them (angles in degrees, sizes in design units).
struct ParticleConfig {
    int maxParticles = 100;
    float duration = -1;  // seconds; -1 = forever
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    Vec2 sourcePosition, posVar;
    float startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize -1 = start
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor, endColorVar{0, 0, 0, 0};
    float emissionRate = 0;  // per second; 0 = maxParticles / life
    std::string textureFileName;
    bool additive = false;

    // Reads the keys of an emitter dict; missing keys keep their defaults.
    static ParticleConfig fromPlist(const PlistValue& dict);
};

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    struct Particle {
        Vec2 pos, startPos, dir;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0, timeToLive = 0;
        float radialAccel = 0, tangentialAccel = 0;
    };

    // A .plist emitter file found through FileUtils; its texture is looked up beside it.
    static Ptr<ParticleSystem> create(const std::string& plistFile);
    static Ptr<ParticleSystem> createWithConfig(const ParticleConfig& config, Texture2D* texture = nullptr);
    const char* getClassName() const override { return "ParticleSystem"; }

    const ParticleConfig& getConfig() const { return config_; }
    ParticleConfig& config() { return config_; }
    void setTexture(Texture2D* t) { texture_ = t; markDirty(); }
    Texture2D* getTexture() const { return texture_.get(); }

    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setDuration(float d) { config_.duration = d; }
    void setTotalParticles(int n) { config_.maxParticles = n; }
    int getTotalParticles() const { return config_.maxParticles; }
    void setEmissionRate(float r) { config_.emissionRate = r; }
    float getEmissionRate() const;

    // Advances the emitter (also called every frame while it runs).
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    ParticleSystem();
    void addParticle();
    Vec2 emitterWorld() const;

    ParticleConfig config_;
    Ptr<Texture2D> texture_;
    std::vector<Particle> particles_;
    std::vector<Vertex> verts_;
    std::vector<int> indices_;
    bool active_ = true;
    bool autoRemove_ = false;
    float elapsed_ = 0, emitCounter_ = 0;
    PositionType positionType_ = PositionType::FREE;
};

}  // namespace eng

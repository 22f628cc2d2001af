// ParticleSystem.cpp: emission, gravity-mode motion and one batch of rotated quads.
#include "engine/nodes/ParticleSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Plist.h"

namespace eng {

namespace {
// Simulates and draws a particle emitter described by a plist or a ready-made config. create
// parses the file into a ParticleConfig and finds the image, and createWithConfig limits and
// reserves the pool. While the node is entered, update emits particles through addParticle, then
// ages and moves the live ones; draw turns what is left into one triangle batch. Particle
// positions are relative to the emitter, and startPos records where the emitter stood at birth so
// that draw can undo its later movement.
constexpr int kMaxParticles = 10000;
// Maps 0 to -1, 0.5 to 0 and 1 to 1, so a base plus variance times this value spreads to both
// sides of the base.
float m11() { return static_cast<float>(Random::real01() * 2.0 - 1.0); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Clamping comes first because particle colours are stepped without limits and may drift past 0 or
// 1.
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255)); }

// A soft white dot for emitters whose image is missing.
Texture2D* fallbackTexture() {
    // Kept for the life of the program and shared by emitters without an image. If making it
    // fails, dot stays null and the next call tries again.
    static Ptr<Texture2D> dot;
    if (dot) return dot.get();
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
            // The colour stays white even where alpha is 0, leaving the tint to the vertex
            // colours.
            px[y * (s->pitch / 4) + x] = uint32_t(a * 255) << 24 | 0xffffff;
        }
    dot = Texture2D::createWithSurface(s);
    return dot.get();
}
}  // namespace

ParticleConfig ParticleConfig::fromPlist(const PlistValue& d) {
    ParticleConfig c;
    // Values outside float's range read as the default, so every field is finite.
    auto f = [&d](const char* key, float def) {
        const double v = d[key].asDouble(def);
        return std::isfinite(v) && std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : def;
    };
    // The pool is reserved up front: a file cannot ask for more than a screen can show.
    const double maxP = d["maxParticles"].asDouble(c.maxParticles);
    // The negated test also turns NaN into 0. Limits are checked while the value is still a
    // double, since converting an out-of-range double to int is undefined.
    c.maxParticles = !(maxP > 0) ? 0 : maxP >= kMaxParticles ? kMaxParticles : static_cast<int>(maxP);
    c.duration = f("duration", c.duration);
    c.life = f("particleLifespan", c.life);
    c.lifeVar = f("particleLifespanVariance", 0);
    c.angle = f("angle", c.angle);
    c.angleVar = f("angleVariance", 0);
    c.speed = f("speed", 0);
    c.speedVar = f("speedVariance", 0);
    c.gravity = Vec2(f("gravityx", 0), f("gravityy", 0));
    c.radialAccel = f("radialAcceleration", 0);
    // Two spellings of this key are accepted; the inner one is read as the default of the outer,
    // so the shorter spelling wins when both are present.
    c.radialAccelVar = f("radialAccelVariance", f("radialAccelerationVariance", 0));
    c.tangentialAccel = f("tangentialAcceleration", 0);
    c.tangentialAccelVar = f("tangentialAccelVariance", f("tangentialAccelerationVariance", 0));
    c.sourcePosition = Vec2(f("sourcePositionx", 0), f("sourcePositiony", 0));
    c.posVar = Vec2(f("sourcePositionVariancex", 0), f("sourcePositionVariancey", 0));
    c.startSize = f("startParticleSize", c.startSize);
    c.startSizeVar = f("startParticleSizeVariance", 0);
    // Negative means no finish size: addParticle then sets no size change.
    c.endSize = f("finishParticleSize", -1);
    c.endSizeVar = f("finishParticleSizeVariance", 0);
    c.startSpin = f("rotationStart", 0);
    c.startSpinVar = f("rotationStartVariance", 0);
    c.endSpin = f("rotationEnd", 0);
    c.endSpinVar = f("rotationEndVariance", 0);
    auto color = [&](const char* prefix, const Color4F& def) {
        std::string p(prefix);
        return Color4F{f((p + "Red").c_str(), def.r), f((p + "Green").c_str(), def.g),
                       f((p + "Blue").c_str(), def.b), f((p + "Alpha").c_str(), def.a)};
    };
    c.startColor = color("startColor", {1, 1, 1, 1});
    c.startColorVar = color("startColorVariance", {0, 0, 0, 0});
    c.endColor = color("finishColor", {1, 1, 1, 0});
    c.endColorVar = color("finishColorVariance", {0, 0, 0, 0});
    c.emissionRate = f("emissionRate", 0);
    c.textureFileName = d["textureFileName"].asString();
    c.additive = d["blendAdditive"].asBool(false) || d["blendFuncDestination"].asInt(771) == 1;
    return c;
}

ParticleSystem::ParticleSystem() { anchor_ = Vec2(0.5f, 0.5f); }

Ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (full.empty()) return nullptr;
    PlistValue root = Plist::readFile(full);
    if (!root.isDict()) return nullptr;
    ParticleConfig c = ParticleConfig::fromPlist(root);
    Texture2D* tex = nullptr;
    if (!c.textureFileName.empty()) {
        // Keeps the trailing slash. Without any slash, rfind gives npos, npos + 1 wraps to 0, and
        // dir is empty. The image is looked for beside the plist first, then by its bare name.
        std::string dir = full.substr(0, full.rfind('/') + 1);
        tex = TextureCache::getInstance()->addImage(dir + c.textureFileName);
        if (!tex) tex = TextureCache::getInstance()->addImage(c.textureFileName);
    }
    return createWithConfig(c, tex);
}

Ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    Ptr<ParticleSystem> p(new ParticleSystem());
    p->config_ = config;
    p->texture_ = texture ? texture : fallbackTexture();
    // Clamped again because a config built in code has not passed through fromPlist. update stops
    // emitting at this count, so the reserved storage is not outgrown.
    p->config_.maxParticles = std::clamp(config.maxParticles, 0, kMaxParticles);
    p->particles_.reserve(static_cast<size_t>(p->config_.maxParticles));
    return p;
}

float ParticleSystem::getEmissionRate() const {
    if (config_.emissionRate > 0) return config_.emissionRate;
    // Without an explicit rate, the pool is refilled once per lifetime: 100 particles living 2
    // seconds give 50 per second. A zero life gives rate 0, which update treats as no emission.
    return config_.life > 0 ? config_.maxParticles / config_.life : 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
    markDirty();
}

// Ends emission only; particles already alive keep moving in update until their time runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The emitter's reference point for the position type: world space for FREE, the parent's space
// for RELATIVE, and zero otherwise. addParticle and draw must both use it, as draw subtracts one
// result from the other.
Vec2 ParticleSystem::emitterWorld() const {
    if (positionType_ == PositionType::FREE) return convertToWorldSpace(Vec2());
    if (positionType_ == PositionType::RELATIVE) return position_;
    return {};
}

void ParticleSystem::addParticle() {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * m11());
    p.pos = Vec2(c.sourcePosition.x + c.posVar.x * m11(), c.sourcePosition.y + c.posVar.y * m11());
    auto col = [](const Color4F& base, const Color4F& var) {
        return Color4F{clamp01(base.r + var.r * m11()), clamp01(base.g + var.g * m11()),
                       clamp01(base.b + var.b * m11()), clamp01(base.a + var.a * m11())};
    };
    Color4F start = col(c.startColor, c.startColorVar);
    Color4F end = col(c.endColor, c.endColorVar);
    // A particle with no lifetime gets zero rates of change instead of a division by zero; the
    // ageing loop removes it in the same update.
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0;
    p.color = start;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};
    p.size = std::max(0.0f, c.startSize + c.startSizeVar * m11());
    if (c.endSize >= 0) {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * m11());
        p.deltaSize = (endSize - p.size) * inv;
    }
    p.rotation = c.startSpin + c.startSpinVar * m11();
    float endSpin = c.endSpin + c.endSpinVar * m11();
    p.deltaRotation = (endSpin - p.rotation) * inv;
    p.startPos = emitterWorld();
    // Degrees counter-clockwise from the x axis: 90 sends the particle straight up.
    float a = (c.angle + c.angleVar * m11()) * 3.14159265f / 180.0f;
    float s = c.speed + c.speedVar * m11();
    p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
    p.radialAccel = c.radialAccel + c.radialAccelVar * m11();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * m11();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt <= 0) return;
    if (active_) {
        float rate = getEmissionRate();
        if (rate > 0) {
            float every = 1.0f / rate;
            emitCounter_ += dt;
            // The remainder carries over between frames: at 10 per second, a dt of 0.25 emits two
            // particles and leaves about 0.05.
            while (static_cast<int>(particles_.size()) < config_.maxParticles && emitCounter_ > every) {
                addParticle();
                emitCounter_ -= every;
            }
            // Reached when the pool is full. Dropping the whole intervals prevents a burst once
            // places free up.
            if (emitCounter_ > every) emitCounter_ = std::fmod(emitCounter_, every);
        }
        elapsed_ += dt;
        // A negative duration never ends emission.
        if (config_.duration >= 0 && elapsed_ > config_.duration) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. i stays put so the moved particle is still processed in this step.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        Vec2 radial;
        float len = p.pos.length();
        // At the exact origin there is no outward direction, so both radial and tangential pulls
        // vanish and gravity alone acts.
        if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
        // The outward unit vector turned a quarter counter-clockwise. This must precede the next
        // line, which scales radial and would mix the radial strength into it.
        Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        radial = radial * p.radialAccel;
        Vec2 acc = radial + tangential + config_.gravity;
        p.dir = p.dir + acc * dt;
        p.pos = p.pos + p.dir * dt;
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    markDirty();
    // Kept last, because leaving the parent may release this object.
    if (!active_ && particles_.empty() && autoRemove_ && parent_) removeFromParent();
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (r.isNull() || particles_.empty() || !texture_ || displayedOpacity_ == 0) return;
    verts_.clear();
    indices_.clear();
    Vec2 here = emitterWorld();
    float op = displayedOpacity_ / 255.0f;
    for (const Particle& p : particles_) {
        // Free particles stay where they were emitted when the emitter moves.
        Vec2 c = positionType_ == PositionType::GROUPED ? p.pos : p.pos - (here - p.startPos);
        float h = p.size / 2;
        // Negated so that a positive rotation turns clockwise. cs and sn already include the half
        // size, so the corners below need only sums.
        float rad = -p.rotation * 3.14159265f / 180.0f;
        float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
        Color4B col{to8(p.color.r), to8(p.color.g), to8(p.color.b), to8(p.color.a * op)};
        // Indices count from the start of the shared vertex array, so the second particle's quad
        // begins at 4.
        int base = static_cast<int>(verts_.size());
        // Bottom-left, bottom-right, top-left, top-right, turned about the centre.
        verts_.push_back({{c.x - cs + sn, c.y - sn - cs}, col, {0, 1}});
        verts_.push_back({{c.x + cs + sn, c.y + sn - cs}, col, {1, 1}});
        verts_.push_back({{c.x - cs - sn, c.y - sn + cs}, col, {0, 0}});
        verts_.push_back({{c.x + cs - sn, c.y + sn + cs}, col, {1, 0}});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    r.drawTriangles(nodeToWorld, texture_.get(), verts_.data(), static_cast<int>(verts_.size()),
                    indices_.data(), static_cast<int>(indices_.size()),
                    config_.additive ? BlendMode::Additive : BlendMode::Normal);
}

}  // namespace eng

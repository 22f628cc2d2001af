// particles_audio_test.cpp: emitters read from .plist files and seeded, and the audio engine
// with the dummy device and with none at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Plist.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// These tests drive the particle system with a plist text and the audio engine with a generated
// WAV, each written to a temporary folder that becomes the resource root. The fixtures create the
// files before a test and delete them after it. Director, Random, FileUtils and AudioEngine keep
// state across the whole process, so order matters: the seed is set before an emitter is created,
// and the SDL driver is chosen before the first audio call. One set of playback checks runs both
// with a dummy device and with none.
const char* kEmitter = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>maxParticles</key><integer>50</integer>
 <key>duration</key><real>0.5</real>
 <key>particleLifespan</key><real>1.0</real><key>particleLifespanVariance</key><real>0.2</real>
 <key>angle</key><real>90</real><key>angleVariance</key><real>30</real>
 <key>speed</key><real>200</real><key>speedVariance</key><real>20</real>
 <key>gravityx</key><real>0</real><key>gravityy</key><real>-300</real>
 <key>radialAcceleration</key><real>0</real><key>radialAccelVariance</key><real>0</real>
 <key>tangentialAcceleration</key><real>0</real><key>tangentialAccelVariance</key><real>0</real>
 <key>sourcePositionx</key><real>0</real><key>sourcePositiony</key><real>0</real>
 <key>sourcePositionVariancex</key><real>40</real><key>sourcePositionVariancey</key><real>0</real>
 <key>startParticleSize</key><real>12</real><key>startParticleSizeVariance</key><real>2</real>
 <key>finishParticleSize</key><real>4</real><key>finishParticleSizeVariance</key><real>0</real>
 <key>rotationStart</key><real>0</real><key>rotationStartVariance</key><real>90</real>
 <key>rotationEnd</key><real>360</real><key>rotationEndVariance</key><real>0</real>
 <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.5</real><key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
 <key>startColorVarianceRed</key><real>0</real><key>startColorVarianceGreen</key><real>0.5</real><key>startColorVarianceBlue</key><real>0</real><key>startColorVarianceAlpha</key><real>0</real>
 <key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real><key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0</real>
 <key>textureFileName</key><string>spark.png</string>
 <key>blendAdditive</key><true/>
</dict></plist>)";

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = fs::path(::testing::TempDir()) / ("particles-" + std::to_string(::getpid()));
        fs::create_directories(dir / "particles");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test reads it. The folder has to exist by then, because ofstream does not create one.
        std::ofstream(dir / "particles/Test Emitter.plist") << kEmitter;
        FileUtils::getInstance()->setResourceRoot(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ParticlesTest, ReadsTheEmitterKeys) {
    PlistValue v = Plist::readFile("particles/Test Emitter.plist");
    ParticleConfig c = ParticleConfig::fromPlist(v);
    EXPECT_EQ(c.maxParticles, 50);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_FLOAT_EQ(c.gravity.y, -300);
    EXPECT_FLOAT_EQ(c.posVar.x, 40);
    EXPECT_FLOAT_EQ(c.startColorVar.g, 0.5f);
    EXPECT_FLOAT_EQ(c.endColor.a, 0);
    EXPECT_FLOAT_EQ(c.endSpin, 360);
    EXPECT_TRUE(c.additive);
    EXPECT_EQ(c.textureFileName, "spark.png");
    // Without emissionRate the rate is maxParticles / lifespan.
    auto ps = ParticleSystem::create("particles/Test Emitter.plist");
    ASSERT_TRUE(ps);
    // 50 / 1.0 = 50 per second; the lifespan variance of 0.2 does not enter into it.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 50.0f);
    EXPECT_NE(ps->getTexture(), nullptr);  // a stand-in dot when the image is missing
    EXPECT_FALSE(ParticleSystem::create("particles/none.plist"));
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
    auto run = [](uint32_t seed) {
        // Seeding inside the lambda gives each run its own start of the sequence, so the second
        // run does not depend on how many numbers the first one drew.
        Random::seed(seed);
        auto ps = ParticleSystem::create("particles/Test Emitter.plist");
        for (int i = 0; i < 30; ++i) ps->update(1.0f / 60);
        return ps;
    };
    auto a = run(11), b = run(11), c = run(12);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    // Guards the loop below, which would pass without comparing anything if no particles were out.
    ASSERT_GT(a->getParticleCount(), 10);
    bool differs = false;
    for (int i = 0; i < a->getParticleCount(); ++i) {
        // Exact equality, without a tolerance: the same draws through the same arithmetic must
        // give the same floats.
        EXPECT_EQ(a->getParticles()[i].pos, b->getParticles()[i].pos);
        EXPECT_EQ(a->getParticles()[i].size, b->getParticles()[i].size);
        if (!(a->getParticles()[i].pos == c->getParticles()[i].pos)) differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST_F(ParticlesTest, EmitsForItsDurationThenDies) {
    Random::seed(3);
    auto ps = ParticleSystem::create("particles/Test Emitter.plist");
    // 0.5 s at 50 per second emits about 25 particles.
    for (int i = 0; i < 30; ++i) ps->update(1.0f / 60);
    // The shortest life is 1.0 - 0.2 = 0.8 s, so none has died after 0.5 s and the count is the
    // number emitted. The margin of 2 allows for rounding in the summed time steps.
    EXPECT_NEAR(ps->getParticleCount(), 25, 2);
    // Active means still emitting: it turns false at the end of the duration while the particles
    // already out live on.
    EXPECT_FALSE(ps->isActive());
    for (const auto& p : ps->getParticles()) EXPECT_GT(p.size, 0);
    // Another 2 s, more than the longest life of 1.2 s.
    for (int i = 0; i < 120; ++i) ps->update(1.0f / 60);
    EXPECT_EQ(ps->getParticleCount(), 0);
    // Gravity pulls them down: a fresh one starts rising, then falls.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    // 0.05 s at 50 per second is 2.5 particles, so index 0 exists for the reads below.
    ps->update(0.05f);
    ASSERT_GT(ps->getParticleCount(), 0);
    float vy0 = ps->getParticles()[0].dir.y;
    // 0.1 s under a gravity of -300 takes about 30 off the vertical speed. Radial and tangential
    // acceleration are 0 in the emitter, so nothing else changes it, and the particle is too young
    // to be replaced in between.
    ps->update(0.1f);
    EXPECT_LT(ps->getParticles()[0].dir.y, vy0);
}

TEST_F(ParticlesTest, AutoRemovesWhenFinished) {
    Director* d = Director::getInstance();
    auto scene = Scene::create();
    auto ps = ParticleSystem::create("particles/Test Emitter.plist");
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps.get());
    d->runWithScene(scene.get());
    // 150 frames are 2.5 s, past the 0.5 s of emission plus the longest life of 1.2 s. The test's
    // own pointer keeps the emitter alive after its removal, so its parent can still be asked for.
    for (int i = 0; i < 150; ++i) d->mainLoop(1.0f / 60);
    EXPECT_EQ(ps->getParent(), nullptr);
}

// A short WAV of silence for the audio tests.
std::string makeWav(const fs::path& dir) {
    fs::create_directories(dir);
    std::string p = (dir / "beep.wav").string();
    // 22050 / 10 = 2205 samples, a tenth of a second.
    const int rate = 22050, n = rate / 10;
    std::ofstream f(p, std::ios::binary);
    // Writes the bytes in the machine's own order, which fits WAV's little-endian fields on a
    // little-endian host.
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 4410 bytes of samples.
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, the sample rate, bytes per second, 2 bytes per
    // frame, 16 bits. The comma operator keeps the writes in this order.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    f.write("data", 4);
    u32(n * 2);
    for (int i = 0; i < n; ++i) u16(0);
    return p;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("audio-" + std::to_string(::getpid()));
        makeWav(dir);
        FileUtils::getInstance()->setResourceRoot(dir.string());
    }
    void TearDown() override {
        // Ends the engine before its files go, and lets the next test start it under another
        // driver.
        AudioEngine::end();
        fs::remove_all(dir);
    }
    // Runs with and without a device, so it checks only state that must hold in both cases. A
    // failed ASSERT here leaves this helper, not the test that called it.
    void exercise() {
        EXPECT_TRUE(AudioEngine::preload("beep.wav"));
        EXPECT_FALSE(AudioEngine::preload("none.wav"));
        EXPECT_EQ(AudioEngine::play("none.wav"), AudioEngine::INVALID_AUDIO_ID);
        // Both sounds loop, since a one-shot of 0.1 s could end by itself between the checks.
        int loop = AudioEngine::play("beep.wav", true, 0.5f);
        int other = AudioEngine::play("beep.wav", true);
        ASSERT_NE(loop, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_NE(loop, other);
        EXPECT_TRUE(AudioEngine::isPlaying(loop));
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(loop), 0.5f);
        // Volumes are clamped to 1, so 2.0 reads back as 1.0.
        AudioEngine::setVolume(loop, 2.0f);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(loop), 1.0f);
        AudioEngine::pauseAll();
        EXPECT_TRUE(AudioEngine::isPaused(loop));
        EXPECT_TRUE(AudioEngine::isPlaying(loop));  // paused counts as playing
        AudioEngine::resumeAll();
        EXPECT_FALSE(AudioEngine::isPaused(loop));
        AudioEngine::stop(loop);
        EXPECT_FALSE(AudioEngine::isPlaying(loop));
        EXPECT_TRUE(AudioEngine::isPlaying(other));
        AudioEngine::stopAll();
        EXPECT_FALSE(AudioEngine::isPlaying(other));
        AudioEngine::stop(12345);  // unknown ids are ignored
    }
    fs::path dir;
};

TEST_F(AudioTest, PlaysOnTheDummyDevice) {
    // SDL reads this variable when it opens audio, so it must be set before the first engine call.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(AudioEngine::hasDevice());
    exercise();
    // A one-shot ends by itself.
    int once = AudioEngine::play("beep.wav");
    EXPECT_TRUE(AudioEngine::isPlaying(once));
    // Waits at most 200 * 5 ms = 1 s for a sound of 0.1 s, so a sound that never ends fails the
    // test instead of hanging it.
    for (int i = 0; i < 200 && AudioEngine::isPlaying(once); ++i) SDL_Delay(5);
    EXPECT_FALSE(AudioEngine::isPlaying(once));
}

TEST_F(AudioTest, PreloadsDecodeOnTheWorkerOncePerFile) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::copy_file(dir / "beep.wav", dir / "a.wav");
    fs::copy_file(dir / "beep.wav", dir / "b.wav");
    std::ofstream(dir / "bad.wav") << "not a sound";
    // bad.wav is accepted too: preload answers before the decoding is done, and the failure shows
    // only in a later play.
    for (const char* f : {"a.wav", "b.wav", "bad.wav", "a.wav"}) EXPECT_TRUE(AudioEngine::preload(f)) << f;
    // A play right after its preload waits for the worker, or decodes the file itself.
    EXPECT_NE(AudioEngine::play("b.wav"), AudioEngine::INVALID_AUDIO_ID);
    // The count below is settled only once the worker has finished its queue.
    EXPECT_TRUE(AudioEngine::waitForPreloads(10));
    EXPECT_EQ(AudioEngine::decodedCount(), 2u) << "a and b, each once; a file that does not decode is not kept";
    EXPECT_EQ(AudioEngine::play("bad.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(AudioEngine::hasDevice());
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::decodedCount(), 0u);
    // After the end the worker starts again for the next preload.
    EXPECT_TRUE(AudioEngine::preload("a.wav"));
    EXPECT_TRUE(AudioEngine::waitForPreloads(10));
    EXPECT_EQ(AudioEngine::decodedCount(), 1u);
}

TEST_F(AudioTest, KeepsStateWithoutAnyDevice) {
    // No SDL driver has this name, so opening the device fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(AudioEngine::hasDevice());
    exercise();
    int once = AudioEngine::play("beep.wav");
    EXPECT_NE(once, AudioEngine::INVALID_AUDIO_ID);
}

}  // namespace

// AudioEngine.h: sound effects and music on SDL_mixer; without a sound device it keeps the
// same ids and states silently, so the game runs the same headless.
#pragma once
#include <string>

namespace eng {

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    // Loads SDL_mixer and opens the device on first use; false when there is none (the
    // engine then runs silent).
    static bool lazyInit();
    static bool hasDevice();
    // Queues a sound file (found through FileUtils) for decoding on the audio worker, so the
    // first play does not stall and the caller does not wait; false when the file is missing.
    // A play that comes before the decoding waits for it (or decodes the file itself).
    static bool preload(const std::string& path);
    // Sounds decoded and kept; waits (up to seconds) until no preload is pending.
    static size_t decodedCount();
    static bool waitForPreloads(double seconds);
    // Starts a sound; returns its id (INVALID_AUDIO_ID when the file cannot be found).
    static int play(const std::string& path, bool loop = false, float volume = 1.0f);
    static void stop(int id);
    static void stopAll();
    static void pause(int id);
    static void resume(int id);
    static void pauseAll();
    static void resumeAll();
    // True while the sound plays or is paused.
    static bool isPlaying(int id);
    static bool isPaused(int id);
    static void setVolume(int id, float volume);
    static float getVolume(int id);
    static bool isLoop(int id);
    // Drops preloaded sounds (stops everything first).
    static void uncacheAll();
    // Stops everything and closes the device.
    static void end();
};

}  // namespace eng

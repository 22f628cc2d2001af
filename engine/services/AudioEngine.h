// AudioEngine.h: sound effects and music on SDL_mixer; without a sound device it keeps the
// same ids and states silently, so the game runs the same headless.
#pragma once
#include <string>

namespace eng {

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    // Opens the device on first use; false when there is none (the engine then runs silent).
    static bool lazyInit();
    static bool hasDevice();
    // Loads a sound file (found through FileUtils) so the first play does not stall.
    static bool preload(const std::string& path);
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

// AudioEngine.cpp: one mixer channel per playing sound; ids map to channels while they last.
#include "engine/services/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/services/FileUtils.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

struct Sound {
    std::string path;
    int channel = -1;  // -1 when silent (no device)
    bool loop = false;
    bool paused = false;
    float volume = 1;
};

struct State {
    bool tried = false;
    bool device = false;
    int nextId = 1;
    std::map<std::string, Mix_Chunk*> chunks;
    std::map<int, Sound> sounds;
    int owner[kChannels];
};

State& st() {
    static State s;
    return s;
}

int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

Mix_Chunk* chunkFor(const std::string& full) {
    State& s = st();
    auto it = s.chunks.find(full);
    if (it != s.chunks.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(full.c_str());
    if (c) s.chunks[full] = c;
    return c;
}

// Forgets sounds that have finished on their own.
void reap() {
    State& s = st();
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        Sound& snd = it->second;
        bool alive;
        if (s.device && snd.channel >= 0)
            alive = s.owner[snd.channel] == it->first && (Mix_Playing(snd.channel) || Mix_Paused(snd.channel));
        else
            alive = snd.loop || snd.paused;  // silent one-shots end at once
        if (alive) ++it;
        else it = s.sounds.erase(it);
    }
}

}  // namespace

bool AudioEngine::lazyInit() {
    State& s = st();
    if (s.tried) return s.device;
    s.tried = true;
    std::fill(std::begin(s.owner), std::end(s.owner), 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    s.device = true;
    return true;
}

bool AudioEngine::hasDevice() { return lazyInit(); }

bool AudioEngine::preload(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return false;
    if (!lazyInit()) return true;  // nothing to load into
    return chunkFor(full) != nullptr;
}

int AudioEngine::play(const std::string& path, bool loop, float volume) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return INVALID_AUDIO_ID;
    State& s = st();
    lazyInit();
    reap();
    Sound snd;
    snd.path = full;
    snd.loop = loop;
    snd.volume = std::clamp(volume, 0.0f, 1.0f);
    int id = s.nextId++;
    if (s.device) {
        Mix_Chunk* c = chunkFor(full);
        if (!c) return INVALID_AUDIO_ID;
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (ch >= 0 && ch < kChannels) {
            Mix_Volume(ch, mixVolume(snd.volume));
            s.owner[ch] = id;
            snd.channel = ch;
        } else {
            // Every channel busy: the sound is dropped, as a device would.
            return id;
        }
    }
    s.sounds[id] = snd;
    return id;
}

void AudioEngine::stop(int id) {
    State& s = st();
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    if (s.device && it->second.channel >= 0 && s.owner[it->second.channel] == id) {
        Mix_HaltChannel(it->second.channel);
        s.owner[it->second.channel] = 0;
    }
    s.sounds.erase(it);
}

void AudioEngine::stopAll() {
    State& s = st();
    if (s.device) Mix_HaltChannel(-1);
    std::fill(std::begin(s.owner), std::end(s.owner), 0);
    s.sounds.clear();
}

void AudioEngine::pause(int id) {
    State& s = st();
    reap();
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    it->second.paused = true;
    if (s.device && it->second.channel >= 0) Mix_Pause(it->second.channel);
}

void AudioEngine::resume(int id) {
    State& s = st();
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    it->second.paused = false;
    if (s.device && it->second.channel >= 0) Mix_Resume(it->second.channel);
}

void AudioEngine::pauseAll() {
    reap();
    State& s = st();
    for (auto& [id, snd] : s.sounds) {
        snd.paused = true;
        if (s.device && snd.channel >= 0) Mix_Pause(snd.channel);
    }
}

void AudioEngine::resumeAll() {
    State& s = st();
    for (auto& [id, snd] : s.sounds) {
        snd.paused = false;
        if (s.device && snd.channel >= 0) Mix_Resume(snd.channel);
    }
}

bool AudioEngine::isPlaying(int id) {
    reap();
    return st().sounds.count(id) > 0;
}

bool AudioEngine::isPaused(int id) {
    reap();
    auto it = st().sounds.find(id);
    return it != st().sounds.end() && it->second.paused;
}

void AudioEngine::setVolume(int id, float volume) {
    State& s = st();
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    if (s.device && it->second.channel >= 0) Mix_Volume(it->second.channel, mixVolume(it->second.volume));
}

float AudioEngine::getVolume(int id) {
    auto it = st().sounds.find(id);
    return it == st().sounds.end() ? 0.0f : it->second.volume;
}

bool AudioEngine::isLoop(int id) {
    auto it = st().sounds.find(id);
    return it != st().sounds.end() && it->second.loop;
}

void AudioEngine::uncacheAll() {
    stopAll();
    for (auto& [p, c] : st().chunks) Mix_FreeChunk(c);
    st().chunks.clear();
}

void AudioEngine::end() {
    State& s = st();
    uncacheAll();
    if (s.device) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.device = false;
    s.tried = false;
}

}  // namespace eng

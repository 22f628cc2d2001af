// AudioEngine.cpp: one mixer channel per playing sound; ids map to channels while they last.
// Preloads are decoded by a worker, which also loads SDL_mixer and opens the device on the
// first one, so the main thread never waits on a codec; every mixer call holds one lock.
#include "engine/services/AudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Lifetime.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MixerLibrary.h"

namespace eng {

namespace {

// Plays sounds by path through SDL_mixer and hands out ids by which they are later paused, stopped
// or queried. One State, shared by the callers and the preload worker under its mutex, holds the
// decoded chunks, the queue and the playing sounds. Whoever comes first opens the device; preload
// feeds the worker, and play takes the finished chunk or decodes it itself. No callback reports a
// sound's end: reapLocked finds finished ones when a call needs to know. Without a device sounds
// are still tracked, only silent.
constexpr int kChannels = 32;

struct Sound {
    std::string path;
    int channel = -1;  // -1 when silent (no device)
    bool loop = false;
    bool paused = false;
    float volume = 1;
};

struct State {
    std::mutex mutex;
    std::condition_variable work;     // a preload was queued, or the worker should stop
    std::condition_variable decoded;  // the worker finished a file
    // Set once an opening has begun and kept after a failure, so the device is not tried again
    // until end clears it.
    bool tried = false;
    bool opening = false;  // the worker loads the library and opens the device (unlocked)
    bool device = false;
    const MixerLibrary* mix = nullptr;
    // Ids start at 1 because 0 in owner means that no sound has the channel.
    int nextId = 1;
    std::map<std::string, Mix_Chunk*> chunks;
    std::deque<std::string> queue;  // preloads waiting for the worker
    std::string decoding;           // the file the worker decodes now (outside the lock)
    std::thread worker;
    bool stopping = false;
    bool registered = false;
    std::map<int, Sound> sounds;
    // The id last started on each channel. It tells whether a channel still belongs to a sound or
    // has passed to a newer one.
    int owner[kChannels];

    ~State() { stopWorker(); }
    void stopWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the lock, which the worker holds from its check until it waits, so the
            // wake-up cannot be missed. Queued files are dropped; one being decoded is finished
            // and kept.
            stopping = true;
            queue.clear();
        }
        work.notify_all();
        // Joined without the lock, since the worker needs it to store its last chunk and leave the
        // loop.
        if (worker.joinable()) worker.join();
        std::lock_guard<std::mutex> lock(mutex);
        // Cleared so that a later preload can start a new worker.
        stopping = false;
    }
};

State& st() {
    static State s;
    return s;
}

// Maps 0..1 to the mixer's 0..128, rounding to the nearest step: 0.7 gives 89.6 + 0.5, cut to 90.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

using Lock = std::unique_lock<std::mutex>;

// Loads SDL_mixer and opens the device: the slow part, done without the lock.
const MixerLibrary* openDevice() {
    const MixerLibrary* mix = MixerLibrary::get();
    if (!mix) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    mix->init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Balances the SDL_InitSubSystem above; after a success, end does this.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // As many channels as owner has entries, so a channel number can index it.
    mix->allocateChannels(kChannels);
    return mix;
}

// Under the lock, on whichever thread asks first; a caller that comes while another opens
// the device waits for it.
bool initLocked(State& s, Lock& lock) {
    s.decoded.wait(lock, [&] { return !s.opening; });
    if (s.tried) return s.device;
    // Both flags are set before the lock is released, so a second caller waits above instead of
    // opening the device too.
    s.tried = true;
    s.opening = true;
    std::fill(std::begin(s.owner), std::end(s.owner), 0);
    lock.unlock();
    const MixerLibrary* mix = openDevice();
    lock.lock();
    s.mix = mix;
    s.device = mix != nullptr;
    s.opening = false;
    s.decoded.notify_all();
    return s.device;
}

Mix_Chunk* decode(const MixerLibrary* mix, const std::string& full) {
    // The 1 passed to loadWAV_RW makes the mixer close the stream, even when loading fails. The
    // result is null for a file that cannot be opened or decoded.
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    return rw ? mix->loadWAV_RW(rw, 1) : nullptr;
}

void workerLoop() {
    State& s = st();
    Lock lock(s.mutex);
    initLocked(s, lock);
    while (!s.stopping) {
        if (s.queue.empty()) {
            s.work.wait(lock);
            continue;
        }
        if (!s.device) {
            s.queue.clear();
            // Wakes waitForPreloads, which would otherwise sit out its whole timeout for files
            // that will not be decoded.
            s.decoded.notify_all();
            continue;
        }
        s.decoding = s.queue.front();
        s.queue.pop_front();
        if (s.chunks.count(s.decoding)) {
            s.decoding.clear();
            continue;
        }
        const std::string full = s.decoding;
        // Other calls go on during the decode. s.decoding stays set meanwhile, which stops preload
        // from queueing the file again and makes play wait for it.
        lock.unlock();
        Mix_Chunk* c = decode(s.mix, full);
        lock.lock();
        // A failed file leaves no entry, so a later preload or play tries it again.
        if (c) s.chunks.emplace(full, c);
        s.decoding.clear();
        s.decoded.notify_all();
    }
}

// The decoded sound, waiting for the worker if it has it in hand, else decoding it here.
Mix_Chunk* chunkForLocked(State& s, Lock& lock, const std::string& full) {
    // Waits for this file only; whatever else is queued does not delay the caller.
    s.decoded.wait(lock, [&] { return s.decoding != full; });
    auto it = s.chunks.find(full);
    if (it != s.chunks.end()) return it->second;
    // Taken out of the queue so the worker does not decode a second copy. The decode below runs on
    // the calling thread with the lock held, the delay that preloading avoids.
    s.queue.erase(std::remove(s.queue.begin(), s.queue.end(), full), s.queue.end());
    Mix_Chunk* c = decode(s.mix, full);
    if (c) s.chunks[full] = c;
    return c;
}

// Forgets sounds that have finished on their own.
void reapLocked(State& s) {
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        Sound& snd = it->second;
        bool alive;
        // A channel is reused once free, so the owner is checked as well. If id 5 ended on channel
        // 3 and id 8 now plays there, owner[3] is 8 and id 5 is forgotten.
        if (s.device && snd.channel >= 0)
            alive = s.owner[snd.channel] == it->first && (s.mix->playing(snd.channel) || s.mix->paused(snd.channel));
        else
            alive = snd.loop || snd.paused;  // silent one-shots end at once
        if (alive) ++it;
        else it = s.sounds.erase(it);
    }
}

void stopAllLocked(State& s) {
    if (s.device) s.mix->haltChannel(-1);
    std::fill(std::begin(s.owner), std::end(s.owner), 0);
    s.sounds.clear();
}

}  // namespace

bool AudioEngine::lazyInit() {
    State& s = st();
    Lock lock(s.mutex);
    return initLocked(s, lock);
}

bool AudioEngine::hasDevice() { return lazyInit(); }

// False only when the file is not found. True does not promise that it will decode, or that there
// is a device.
bool AudioEngine::preload(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return false;
    State& s = st();
    {
        Lock lock(s.mutex);
        // While the device is still opening its outcome is unknown, so the file is queued all the
        // same.
        if (s.tried && !s.opening && !s.device) return true;  // nothing to load into
        if (s.chunks.count(full) || s.decoding == full ||
            std::find(s.queue.begin(), s.queue.end(), full) != s.queue.end())
            return true;
        s.queue.push_back(full);
        if (!s.worker.joinable()) s.worker = std::thread(workerLoop);
    }
    if (!s.registered) {
        // The worker holds the mixer: it stops before the services close.
        s.registered = true;
        Lifetime::atShutdown(Lifetime::Stage::Workers, [] { st().stopWorker(); });
    }
    s.work.notify_one();
    return true;
}

int AudioEngine::play(const std::string& path, bool loop, float volume) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return INVALID_AUDIO_ID;
    State& s = st();
    Lock lock(s.mutex);
    initLocked(s, lock);
    reapLocked(s);
    Sound snd;
    snd.path = full;
    snd.loop = loop;
    snd.volume = std::clamp(volume, 0.0f, 1.0f);
    int id = s.nextId++;
    if (s.device) {
        Mix_Chunk* c = chunkForLocked(s, lock, full);
        if (!c) return INVALID_AUDIO_ID;
        // Takes the first free channel, with no time limit; -1 loops repeat forever and 0 plays
        // once.
        int ch = s.mix->playChannelTimed(-1, c, loop ? -1 : 0, -1);
        if (ch >= 0 && ch < kChannels) {
            // A channel keeps the volume of its previous sound, so it is set for each new one.
            s.mix->volume(ch, mixVolume(snd.volume));
            s.owner[ch] = id;
            snd.channel = ch;
        } else {
            // Every channel busy: the sound is dropped, as a device would.
            return id;
        }
    }
    // Without a device the entry keeps channel -1: a loop lasts until stopped, a one-shot until
    // the next reap.
    s.sounds[id] = snd;
    return id;
}

void AudioEngine::stop(int id) {
    State& s = st();
    Lock lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    // Halts only a channel this id still owns, or a newer sound there would be cut off.
    if (s.device && it->second.channel >= 0 && s.owner[it->second.channel] == id) {
        s.mix->haltChannel(it->second.channel);
        s.owner[it->second.channel] = 0;
    }
    s.sounds.erase(it);
}

void AudioEngine::stopAll() {
    State& s = st();
    Lock lock(s.mutex);
    stopAllLocked(s);
}

void AudioEngine::pause(int id) {
    State& s = st();
    Lock lock(s.mutex);
    // Finished sounds go first: a silent one-shot marked paused would count as alive.
    reapLocked(s);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    it->second.paused = true;
    if (s.device && it->second.channel >= 0) s.mix->pause(it->second.channel);
}

void AudioEngine::resume(int id) {
    State& s = st();
    Lock lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    it->second.paused = false;
    if (s.device && it->second.channel >= 0) s.mix->resume(it->second.channel);
}

void AudioEngine::pauseAll() {
    State& s = st();
    Lock lock(s.mutex);
    reapLocked(s);
    for (auto& [id, snd] : s.sounds) {
        snd.paused = true;
        if (s.device && snd.channel >= 0) s.mix->pause(snd.channel);
    }
}

void AudioEngine::resumeAll() {
    State& s = st();
    Lock lock(s.mutex);
    // Resumes every tracked sound, including those paused singly before pauseAll.
    for (auto& [id, snd] : s.sounds) {
        snd.paused = false;
        if (s.device && snd.channel >= 0) s.mix->resume(snd.channel);
    }
}

bool AudioEngine::isPlaying(int id) {
    State& s = st();
    Lock lock(s.mutex);
    reapLocked(s);
    // A paused sound still counts as playing.
    return s.sounds.count(id) > 0;
}

bool AudioEngine::isPaused(int id) {
    State& s = st();
    Lock lock(s.mutex);
    reapLocked(s);
    auto it = s.sounds.find(id);
    return it != s.sounds.end() && it->second.paused;
}

void AudioEngine::setVolume(int id, float volume) {
    State& s = st();
    Lock lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    // The clamped value is kept, so getVolume returns it without the mixer's rounding.
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    if (s.device && it->second.channel >= 0) s.mix->volume(it->second.channel, mixVolume(it->second.volume));
}

float AudioEngine::getVolume(int id) {
    State& s = st();
    Lock lock(s.mutex);
    auto it = s.sounds.find(id);
    return it == s.sounds.end() ? 0.0f : it->second.volume;
}

bool AudioEngine::isLoop(int id) {
    State& s = st();
    Lock lock(s.mutex);
    auto it = s.sounds.find(id);
    return it != s.sounds.end() && it->second.loop;
}

size_t AudioEngine::decodedCount() {
    State& s = st();
    Lock lock(s.mutex);
    return s.chunks.size();
}

bool AudioEngine::waitForPreloads(double seconds) {
    State& s = st();
    Lock lock(s.mutex);
    // Both must be empty, as the last file leaves the queue before it is decoded. The wait
    // releases the lock for the worker; false means the time ran out.
    return s.decoded.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return s.queue.empty() && s.decoding.empty(); });
}

void AudioEngine::uncacheAll() {
    State& s = st();
    // The worker ends first, so no chunk is added after the cache is emptied. Channels are then
    // halted before the chunks they read from are freed.
    s.stopWorker();
    Lock lock(s.mutex);
    stopAllLocked(s);
    for (auto& [p, c] : s.chunks) s.mix->freeChunk(c);
    s.chunks.clear();
}

void AudioEngine::end() {
    State& s = st();
    // Called before locking, since it takes the same non-recursive mutex itself.
    uncacheAll();
    Lock lock(s.mutex);
    if (s.device) {
        s.mix->closeAudio();
        s.mix->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.device = false;
    // Lets the next call that needs the device open it afresh.
    s.tried = false;
}

}  // namespace eng

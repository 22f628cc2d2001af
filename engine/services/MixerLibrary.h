// MixerLibrary.h: SDL_mixer's calls, resolved when sound is first wanted: the game starts
// without SDL_mixer and its codecs and synthesizer (a dozen libraries and their start-up).
#pragma once
#include <SDL_mixer.h>

namespace eng {

struct MixerLibrary {
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Pause) pause = nullptr;
    decltype(&::Mix_Resume) resume = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_Paused) paused = nullptr;

    // Loaded on the first call, from any thread; null (with a log line, once) when SDL_mixer
    // cannot be loaded: the audio engine then runs silent.
    static const MixerLibrary* get();
};

}  // namespace eng

// MixerLibrary.cpp: SDL_mixer opened once.
#include "engine/services/MixerLibrary.h"

#include <cstdio>

#include "engine/services/SharedLibrary.h"

namespace eng {

// Resolves SDL_mixer's functions at run time into one shared table. The first get opens the
// library and binds the names in turn. The static initializer runs once even when threads race for
// it, and later calls return its stored result, so a failed load is not tried again.
const MixerLibrary* MixerLibrary::get() {
    static MixerLibrary api;
    static const MixerLibrary* ready = []() -> const MixerLibrary* {
        static SharedLibrary lib;
        // The chain stops at the first failure; a partly filled table stays hidden, as callers
        // then get null.
        bool ok = lib.open({"libSDL2_mixer-2.0.so.0"}) && lib.bind(api.init, "Mix_Init") &&
                  lib.bind(api.quit, "Mix_Quit") && lib.bind(api.openAudio, "Mix_OpenAudio") &&
                  lib.bind(api.closeAudio, "Mix_CloseAudio") && lib.bind(api.allocateChannels, "Mix_AllocateChannels") &&
                  lib.bind(api.loadWAV_RW, "Mix_LoadWAV_RW") && lib.bind(api.freeChunk, "Mix_FreeChunk") &&
                  lib.bind(api.playChannelTimed, "Mix_PlayChannelTimed") && lib.bind(api.volume, "Mix_Volume") &&
                  lib.bind(api.haltChannel, "Mix_HaltChannel") && lib.bind(api.pause, "Mix_Pause") &&
                  lib.bind(api.resume, "Mix_Resume") && lib.bind(api.playing, "Mix_Playing") &&
                  lib.bind(api.paused, "Mix_Paused");
        if (!ok) {
            std::fprintf(stderr, "audio: SDL_mixer unavailable (%s); silent\n", lib.error().c_str());
            return nullptr;
        }
        return &api;
    }();
    return ready;
}

}  // namespace eng

// Music playback from memory, as MP3 only. Every buffer a track starts from
// stays alive for the rest of the run: the mixer reads it from its own thread
// while the track plays, and neither the music objects nor their streams are
// freed. Music that cannot play is reported on one line and leaves silence
// under a restarted clock, the same for a document's track and an import.
#include "app/Music.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "app/BeatClock.h"
#include "app/EmbeddedAssets.h"
#include "app/SoundLevel.h"
#include "app/State.h"
#include "document/Demo.h"
#include "document/Files.h"

bool openAudioDevice() { return Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 4096) != -1; }

void startDocumentMusic() {
    const ByteBuffer* music = currentDemo ? currentDemo->music : nullptr;
    if (music && music->size > 0)
        startMusic(music->bytes, music->size);
    else
        startMusic(embeddedMusic, static_cast<uint32_t>(embeddedMusicLength));
}

const char* musicSizeRefusal(uint64_t size) {
    if (size == 0) return "the music is empty";
    if (size > maxMusicBytes) return "the music is 2 GiB or larger, more than the mixer takes";
    return nullptr;
}

namespace {

void reportSilence(const char* why) {
    std::printf("Cannot play the music: %s; silence instead\n", why);
    std::fflush(stdout);
}

// The MP3 decoder alone sees the bytes. Left to guess the type, the mixer
// would hand a block that looks like WAV or AIFF to a decoder that trusts
// its header (0 channels divides by zero inside the mixer).
Mix_Music* loadMp3(const void* bytes, uint32_t size) {
    if (const char* refusal = musicSizeRefusal(size)) {
        reportSilence(refusal);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    Mix_Music* music = stream ? Mix_LoadMUSType_RW(stream, MUS_MP3, 1) : nullptr;
    if (!music) reportSilence(Mix_GetError());
    return music;
}

}  // namespace

void startMusic(const void* bytes, uint32_t size) {
    Mix_Music* music = loadMp3(bytes, size);
    Mix_RegisterEffect(MIX_CHANNEL_POST, onPostMix, nullptr, nullptr);
    // Playing a track stops the one before; a track that cannot play must
    // stop it too, or the old music would go on under a restarted clock.
    if (!music) {
        Mix_HaltMusic();
    } else if (Mix_PlayMusic(music, 1) != 0) {
        reportSilence(Mix_GetError());
        Mix_HaltMusic();
    }
    startTicks = SDL_GetTicks();
}

void seekToBeat(float beat) {
    const uint32_t ms = beatToMilliseconds(beat);
    const double seconds = static_cast<double>(ms) / 1000.0;
    Mix_RewindMusic();
    Mix_SetMusicPosition(seconds);
    startTicks = SDL_GetTicks() - ms;
}

void togglePause() {
    paused = !paused;
    if (paused) {
        Mix_PauseMusic();
    } else {
        startTicks = startTicksForBeat(SDL_GetTicks(), currentBeat);
        Mix_ResumeMusic();
    }
}

void importMusic() {
    uint32_t size = 0;
    std::string reason;
    void* bytes = readFileBytesUpTo("music.mp3", maxMusicBytes, &size, &reason);
    if (!bytes) {
        std::printf("Cannot read music.mp3: %s; the current music is kept\n", reason.c_str());
        std::fflush(stdout);
        return;
    }
    // The previous buffer may still be read by the mixer: it is kept.
    currentDemo->music = new ByteBuffer(bytes, size);
    std::free(bytes);
    startMusic(currentDemo->music->bytes, currentDemo->music->size);
}

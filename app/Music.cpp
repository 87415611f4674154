// Music playback from memory. Every buffer a track starts from stays alive
// for the rest of the run: the mixer reads it from its own thread while the
// track plays, and neither the music objects nor their streams are freed.
#include "app/Music.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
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

void startMusic(const void* bytes, uint32_t size) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    Mix_Music* music = Mix_LoadMUS_RW(stream, 1);
    Mix_RegisterEffect(MIX_CHANNEL_POST, onPostMix, nullptr, nullptr);
    Mix_PlayMusic(music, 1);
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
    void* bytes = readFileBytes("music.mp3", &size);
    if (!bytes) {
        std::printf("Cannot read music.mp3; the current music is kept\n");
        return;
    }
    // The previous buffer may still be read by the mixer: it is kept.
    currentDemo->music = new ByteBuffer(bytes, size);
    std::free(bytes);
    startMusic(currentDemo->music->bytes, currentDemo->music->size);
}

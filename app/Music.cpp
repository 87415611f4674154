// Music playback from memory, as MP3 only. The mixer reads the bytes of the
// playing track from its own thread, so the playback shares ownership of
// them with the document: a replaced document or track never frees bytes
// still being mixed. Starting a track frees the one before (halted first),
// and the post-mix effect is registered once per run. Music that cannot
// play is reported on one line and leaves silence under a restarted clock,
// the same for a document's track and an import.
#include "app/Music.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include "app/BeatClock.h"
#include "app/EmbeddedAssets.h"
#include "app/Session.h"
#include "app/SoundLevel.h"
#include "app/State.h"
#include "document/Demo.h"
#include "document/Files.h"

bool openAudioDevice() { return Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 4096) != -1; }

void startDocumentMusic() {
    std::shared_ptr<ByteBuffer> music = session.demo() ? session.demo()->music : nullptr;
    if (music && music->size > 0)
        startMusic(std::move(music));
    else
        startMusic(embeddedMusic, static_cast<uint32_t>(embeddedMusicLength));
}

const char* musicSizeRefusal(uint64_t size) {
    if (size == 0) return "the music is empty";
    if (size > maxMusicBytes) return "the music is 2 GiB or larger, more than the mixer takes";
    return nullptr;
}

namespace {

// What plays now: the mixer's music object and the bytes it reads.
Mix_Music* playing = nullptr;
std::shared_ptr<ByteBuffer> playingBytes;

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


void registerPostMixOnce() {
    static bool registered = false;
    if (registered) return;
    registered = Mix_RegisterEffect(MIX_CHANNEL_POST, onPostMix, nullptr, nullptr) != 0;
}

// Halts and frees the track that played; afterwards its bytes may go.
void releasePlaying() {
    Mix_HaltMusic();
    if (playing) Mix_FreeMusic(playing);
    playing = nullptr;
    playingBytes.reset();
}

}  // namespace

void startMusic(std::shared_ptr<ByteBuffer> bytes) {
    const void* data = bytes ? bytes->bytes : nullptr;
    const uint32_t size = bytes ? bytes->size : 0;
    startMusic(data, size);
    if (playing) playingBytes = std::move(bytes);
}

void startMusic(const void* bytes, uint32_t size) {
    releasePlaying();
    Mix_Music* music = loadMp3(bytes, size);
    registerPostMixOnce();
    // Playing a track stops the one before; a track that cannot play must
    // stop it too, or the old music would go on under a restarted clock.
    if (music && Mix_PlayMusic(music, 1) != 0) {
        reportSilence(Mix_GetError());
        Mix_FreeMusic(music);
        music = nullptr;
    }
    playing = music;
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
    auto music = std::make_shared<ByteBuffer>(bytes, size);
    std::free(bytes);
    if (session.demo()) session.demo()->music = music;
    startMusic(std::move(music));
}

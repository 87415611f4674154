// The playback object: the beat clock and music from memory, as MP3 only. The mixer reads the bytes of the
// playing track from its own thread, so the playback shares ownership of a
// document's track with the document: a replaced document or track never
// frees bytes still being mixed. A music object is freed once another has
// taken its place in the mixer, its bytes after it; the post-mix effects are
// registered once per run. Music that cannot play is reported on one line and
// leaves silence under a restarted clock, the same for a document's track and
// an import.
//
// The clock follows the mixed audio (app/AudioClock): every change of the
// music is made together with the clock's expect() while the audio device is
// locked, so the next buffer the mixer fills is the first one that holds it.
#include "app/Playback.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "rules/AudioClock.h"
#include "rules/BeatClock.h"
#include "rules/FrameLead.h"
#include "app/Session.h"
#include "app/DocumentMusic.h"
#include "document/Demo.h"
#include "document/Files.h"

namespace {

// SDL_mixer opens its device without telling its id; it is the one audio
// device of this process that is not stopped.
SDL_AudioDeviceID findMixerDevice() {
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

// Keeps the audio thread between two buffers while the music changes and the
// clock learns where it stands.
class MixerLock {
public:
    explicit MixerLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~MixerLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

Playback::~Playback() {
    // The audio thread must not report to an object that is gone.
    int rate = 0;
    if (opened_ && Mix_QuerySpec(&rate, nullptr, nullptr))
        Mix_UnregisterEffect(MIX_CHANNEL_POST, onMixedBuffer);
}

void Playback::onMixedBuffer(int, void* stream, int length, void* self) {
    Playback& p = *static_cast<Playback*>(self);
    p.soundLevel_.record(stream, length);
    if (p.mixFrameBytes_ <= 0 || length <= 0) return;
    const uint32_t frames = uint32_t(length / p.mixFrameBytes_);
    const uint32_t rate = uint32_t(p.mixRate_);
    // A device plays the buffer just filled after the one it is playing: one
    // buffer later. SDL 2 reports no finer device latency.
    const uint32_t delayMs = p.playsWhenMixed_ ? 0 : (frames * 1000 + rate / 2) / rate;
    p.audioClock_.bufferMixed(SDL_GetTicks(), frames, rate, delayMs);
}

bool Playback::openAudioDevice() {
    if (Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 4096) == -1) return false;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&mixRate_, &format, &channels);
    mixFrameBytes_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    playsWhenMixed_ = driver && (!std::strcmp(driver, "disk") || !std::strcmp(driver, "dummy"));
    mixerDevice_ = findMixerDevice();
    // Registered once: every registration is called for every buffer.
    Mix_RegisterEffect(MIX_CHANNEL_POST, onMixedBuffer, nullptr, this);
    opened_ = true;
    return true;
}

float Playback::clockBeat(uint32_t nowTicks) {
    clockReadAt_ = nowTicks;
    clockRead_ = true;
    return audioClock_.beatAt(nowTicks + frameLead_.leadMs());
}

void Playback::framePresented(uint32_t nowTicks) {
    // A paused frame reads no clock and says nothing about the lead.
    if (clockRead_) frameLead_.framePresented(clockReadAt_, nowTicks);
    clockRead_ = false;
}

void startDocumentMusic(Playback& playback, const Session& session) {
    if (session.demo()) playback.followTempo(session.demo()->musicTempo());
    MusicBytes music = documentMusic(session.demo());
    if (music.owner)
        playback.startMusic(std::move(music.owner));
    else
        playback.startMusic(music.bytes, static_cast<uint32_t>(music.size));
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

// Plays the current track from ms on a decoder of its own, paused when the
// clock is, and has the clock expect beat. A fresh decoder because the
// mixer's MP3 seek keeps the audio it had already decoded from the old place
// (measured: 10 to 90 ms of it, played before the new position), so the
// first buffer after the seek would not begin where the clock says.
void Playback::playMusicFrom(uint32_t ms, float beat) {
    Mix_Music* fresh = nullptr;
    if (source_.music) {
        SDL_RWops* stream = SDL_RWFromConstMem(source_.bytes, static_cast<int>(source_.size));
        fresh = stream ? Mix_LoadMUSType_RW(stream, MUS_MP3, 1) : nullptr;
    }
    {
        const MixerLock lock(mixerDevice_);
        if (fresh && Mix_FadeInMusicPos(fresh, 1, 0, static_cast<double>(ms) / 1000.0) == 0) {
            if (paused) Mix_PauseMusic();
        } else if (source_.music) {
            // Past the end of the track, or no decoder to spare: silence.
            Mix_HaltMusic();
        }
        audioClock_.expect(beat);
    }
    if (!fresh) return;
    Mix_FreeMusic(source_.music);
    source_.music = fresh;
}

void Playback::playNewMusic(const void* bytes, uint32_t size, std::shared_ptr<ByteBuffer> owner) {
    Mix_Music* music = loadMp3(bytes, size);
    Mix_Music* replaced = source_.music;
    // Released after the music object that reads them.
    const std::shared_ptr<ByteBuffer> replacedBytes = std::move(source_.owner);
    bool played = false;
    {
        const MixerLock lock(mixerDevice_);
        source_ = {bytes, size, music, std::move(owner)};
        // Playing a track stops the one before; a track that cannot play must
        // stop it too, or the old music would go on under a restarted clock.
        played = music && Mix_PlayMusic(music, 1) == 0;
        if (!played) Mix_HaltMusic();
        // Imported while paused, the track waits at its start with the picture.
        if (played && paused) Mix_PauseMusic();
        audioClock_.expect(-rate_.beatOffset);
    }
    if (music && !played) reportSilence(Mix_GetError());
    if (replaced) Mix_FreeMusic(replaced);
    currentBeat = -rate_.beatOffset;
}

void Playback::startMusic(const void* bytes, uint32_t size) { playNewMusic(bytes, size, nullptr); }

Playback::PlayingMusic Playback::playingMusic() const {
    if (!source_.music) return PlayingMusic{};
    return PlayingMusic{source_.owner, source_.bytes, source_.size};
}

void Playback::startMusic(std::shared_ptr<ByteBuffer> music) {
    const void* bytes = music ? music->bytes : nullptr;
    const uint32_t size = music ? music->size : 0;
    playNewMusic(bytes, size, std::move(music));
}

void Playback::seekToBeat(float beat) {
    const float musicStart = -rate_.beatOffset;
    if (beat < musicStart) currentBeat = beat = musicStart;
    playMusicFrom(beatToMilliseconds(beat, rate_), beat);
}

void Playback::togglePause() {
    paused = !paused;
    if (paused) {
        pausedAtTicks_ = SDL_GetTicks();
        Mix_PauseMusic();
        return;
    }
    // The mixer stopped up to a buffer ahead of the frozen picture: the music
    // goes back to the beat on screen, so both resume from it.
    playMusicFrom(beatToMilliseconds(currentBeat, rate_), currentBeat);
}

void Playback::followTempo(const Tempo& tempo) {
    const BeatRate next = beatRateOf(tempo);
    if (next == rate_) return;
    currentBeat = beatAtMusicSeconds(musicSecondsAtBeat(currentBeat, rate_), next);
    rate_ = next;
    audioClock_.setRate(next);
}

void importMusic(Playback& playback, Session& session) {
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
    playback.startMusic(std::move(music));
}

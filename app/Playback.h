// The playback: the beat clock (the beat on screen, the pause)
// and the music the mixer plays, kept in step. One object, owned by the
// program's entry point and passed to whoever moves the clock or changes the
// track. Music is always an MP3 file image and is handed to the mixer as MP3
// only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include "rules/AudioClock.h"
#include "rules/BeatClock.h"
#include "rules/FrameLead.h"
#include "rules/SoundLevel.h"

struct ByteBuffer;
class Session;
struct _Mix_Music;

// The largest music image the mixer can take: its memory streams are sized
// by an int.
constexpr uint32_t maxMusicBytes = 0x7FFFFFFFu;

// Why the mixer cannot be given a music image of this many bytes, or nullptr
// when it can.
const char* musicSizeRefusal(uint64_t size);

class Playback {
public:
    Playback() = default;
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 4096); false when the device does
    // not open. Once per run.
    bool openAudioDevice();
    // The beat to show for a frame that starts drawing at nowTicks, anchored
    // to the mixed audio and read for the moment the frame will be on screen:
    // it holds still after a start, seek or resume until the mixer has mixed
    // the first buffer from there.
    float clockBeat(uint32_t nowTicks);
    // The frame whose clock was read last was swapped at nowTicks.
    void framePresented(uint32_t nowTicks);
    // Plays an MP3 image from memory (no copy) and restarts the clock at the
    // music's start (beat -0.5 at the built-in tempo); while paused the track
    // waits at its start. The bytes must outlive the playback (the embedded
    // track does).
    // Bytes that are refused or do not decode as MP3 stop whatever played
    // before and print one line: the clock restarts over silence, so picture
    // and sound never run apart.
    void startMusic(const void* bytes, uint32_t size);
    // The same for a document's track, whose bytes the playback keeps alive.
    void startMusic(std::shared_ptr<ByteBuffer> bytes);
    // Plays from beat (the caller has put it on screen), or from the music's
    // start when beat comes before it (a beat 0 set before the music starts):
    // the beat on screen is then the music's first, so picture and sound
    // never run apart.
    void seekToBeat(float beat);
    void togglePause();
    // Counts beats at the tempo from now on. The music goes on where it is,
    // playing or paused, without a jump; the beat on screen becomes the one
    // at that moment of the music. Nothing happens when the tempo is the one
    // counted at already, so it is called every frame.
    void followTempo(const Tempo& tempo);
    // How the clock counts beats from the music.
    const BeatRate& beatRate() const { return rate_; }
    // How long the music has been paused at nowTicks; 0 while it plays.
    double secondsPaused(uint32_t nowTicks) const {
        return paused ? double(nowTicks - pausedAtTicks_) / 1000.0 : 0.0;
    }

    // The track the mixer plays, for what follows the music (the music
    // texture); no bytes when none plays (a track that did not decode).
    struct PlayingMusic {
        std::shared_ptr<const ByteBuffer> owner;
        const void* bytes = nullptr;
        size_t size = 0;
    };
    PlayingMusic playingMusic() const;
    // The average magnitude of the last mixed samples.
    int soundLevel() const { return soundLevel_.level(); }

    // The beat on screen; the editor's slider moves it and then seeks.
    float currentBeat = 0.0f;
    bool paused = false;

private:
    static void onMixedBuffer(int channel, void* stream, int length, void* self);
    void playMusicFrom(uint32_t ms, float beat);
    void playNewMusic(const void* bytes, uint32_t size, std::shared_ptr<ByteBuffer> owner);

    BeatRate rate_;
    AudioClock audioClock_{rate_};
    FrameLead frameLead_;
    SoundLevel soundLevel_;
    uint32_t clockReadAt_ = 0;
    uint32_t pausedAtTicks_ = 0;
    bool clockRead_ = false;
    // The track the mixer plays from, kept to start it again from another place.
    struct Source {
        const void* bytes = nullptr;
        uint32_t size = 0;
        _Mix_Music* music = nullptr;
        // Keeps a document's bytes alive while they play; none for embedded bytes.
        std::shared_ptr<ByteBuffer> owner;
    } source_;
    uint32_t mixerDevice_ = 0;
    int mixRate_ = 0;
    int mixFrameBytes_ = 0;
    // Drivers that play a buffer the moment it is written add no output delay.
    bool playsWhenMixed_ = false;
    bool opened_ = false;
};

// Choosing the track, in one place: the session's document's own music, or
// the embedded track when it has none, counted at the document's tempo.
void startDocumentMusic(Playback& playback, const Session& session);
// Replaces the session's document's track with "music.mp3" and plays it; a
// file that cannot be read, or is larger than the mixer takes, changes
// nothing.
void importMusic(Playback& playback, Session& session);

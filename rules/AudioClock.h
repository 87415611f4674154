// The beat clock anchored to the mixed audio. The main thread says where the
// music will stand when the next buffer is mixed (after a start, a seek or a
// resume); the audio thread reports every buffer it mixes, with the tick count
// of that moment. From the first such buffer on, the clock's start tick is
// "tick + output delay - music position of the buffer", renewed with every
// buffer, so the picture follows the sound also when the device delivers it
// late or at a slower rate than the tick counter. Until then, the clock holds
// the beat it is about to play.
//
// Free of SDL: ticks, frame counts and rates are parameters. The two threads
// meet only in two 64-bit atomics, each written by one side; expect() must
// not race with bufferMixed() on the same buffer, which the caller ensures by
// holding the audio device's lock around the mixer call and expect().
#pragma once
#include <atomic>
#include <cstdint>
#include "rules/BeatClock.h"

class AudioClock {
public:
    explicit AudioClock(const BeatRate& rate = BeatRate{}) : rate_(rate) {}

    // Main thread: counts beats at another rate from now on. The music stands
    // where it stood; the beat held or last shown becomes the one at the same
    // music time, so a slower tempo does not hold the picture still.
    void setRate(const BeatRate& rate);

    // Main thread: the next mixed buffer begins at beat (the music stands at
    // beatToMilliseconds(beat)); until it is mixed, beatAt() returns beat.
    void expect(float beat);

    // Audio thread: a buffer of frames sample frames at rate per second was
    // mixed at nowTicks and will be heard delayMs later.
    void bufferMixed(uint32_t nowTicks, uint32_t frames, uint32_t rate, uint32_t delayMs);

    // Main thread: the beat to show at nowTicks. It never goes back between
    // two calls of expect(): a buffer that comes late holds the picture still
    // rather than stepping it back.
    float beatAt(uint32_t nowTicks);

    // Main thread: the start tick of the latest mixed buffer since expect();
    // false while none has been mixed.
    bool startTicks(uint32_t* start) const;

private:
    // Main to audio: generation (high half) and music position in ms.
    std::atomic<uint64_t> expected_{0};
    // Audio to main: generation (high half) and start tick; generation 0
    // means nothing mixed yet.
    std::atomic<uint64_t> anchored_{0};

    // Audio thread only.
    uint32_t counting_ = 0;
    uint32_t musicMs_ = 0;
    uint64_t framesSince_ = 0;

    // Main thread only.
    BeatRate rate_;
    uint32_t generation_ = 0;
    float heldBeat_ = -0.5f;
    float lastBeat_ = -0.5f;
};

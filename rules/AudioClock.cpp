// The audio-anchored beat clock: the audio thread turns each mixed buffer
// into a start tick, the main thread turns the latest one into a beat.
#include "rules/AudioClock.h"
#include "rules/BeatClock.h"

void AudioClock::expect(float beat) {
    ++generation_;
    heldBeat_ = beat;
    lastBeat_ = beat;
    expected_.store(uint64_t(generation_) << 32 | beatToMilliseconds(beat, rate_),
                    std::memory_order_release);
}

void AudioClock::bufferMixed(uint32_t nowTicks, uint32_t frames, uint32_t rate,
                             uint32_t delayMs) {
    const uint64_t expected = expected_.load(std::memory_order_acquire);
    const uint32_t generation = uint32_t(expected >> 32);
    if (generation == 0 || rate == 0) return;
    if (generation != counting_) {
        counting_ = generation;
        musicMs_ = uint32_t(expected);
        framesSince_ = 0;
    }
    // Counted from the expected position each time, so no rounding builds up.
    const uint64_t positionMs = musicMs_ + (framesSince_ * 1000 + rate / 2) / rate;
    const uint32_t start = nowTicks + delayMs - uint32_t(positionMs);  // modulo 2^32
    anchored_.store(uint64_t(generation) << 32 | start, std::memory_order_release);
    framesSince_ += frames;
}

bool AudioClock::startTicks(uint32_t* start) const {
    const uint64_t anchored = anchored_.load(std::memory_order_acquire);
    if (generation_ == 0 || uint32_t(anchored >> 32) != generation_) return false;
    *start = uint32_t(anchored);
    return true;
}

float AudioClock::beatAt(uint32_t nowTicks) {
    uint32_t start;
    if (!startTicks(&start)) return heldBeat_;
    float beat = beatAtTicks(nowTicks, start, rate_);
    if (beat < lastBeat_) beat = lastBeat_;
    lastBeat_ = beat;
    return beat;
}

void AudioClock::setRate(const BeatRate& rate) {
    heldBeat_ = beatAtMusicSeconds(musicSecondsAtBeat(heldBeat_, rate_), rate);
    lastBeat_ = beatAtMusicSeconds(musicSecondsAtBeat(lastBeat_, rate_), rate);
    rate_ = rate;
}

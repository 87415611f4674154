// The sound level ring, shared between the audio thread (writer) and the main
// thread (reader) through relaxed atomics.
#include "rules/SoundLevel.h"
#include <cstring>

void SoundLevel::push(int magnitude) {
    int index = index_.load(std::memory_order_relaxed);
    ring_[index].store(magnitude, std::memory_order_relaxed);
    if (++index >= soundLevelSamples) index = 0;
    index_.store(index, std::memory_order_relaxed);
}

void SoundLevel::record(const void* stream, int length) {
    // The configured chunk always holds 100 samples; a shorter buffer gives
    // what it holds and nothing beyond it is read.
    int samples = length > 0 ? length / 2 : 0;
    if (samples > soundLevelSamples) samples = soundLevelSamples;
    const unsigned char* bytes = static_cast<const unsigned char*>(stream);
    for (int i = 0; i < samples; ++i) {
        int16_t sample;
        std::memcpy(&sample, bytes + 2 * i, 2);  // may be unaligned
        push(sampleMagnitude(sample));
    }
}

int SoundLevel::level() const {
    int sum = 0;
    for (const std::atomic<int>& entry : ring_) sum += entry.load(std::memory_order_relaxed);
    return sum / soundLevelSamples;
}

// The sound level ring, shared between the audio thread (writer) and the main
// thread (reader) through relaxed atomics.
#include "rules/SoundLevel.h"
#include <atomic>
#include <cstring>

namespace {
constexpr int ringSize = soundLevelSamples;
std::atomic<int> soundRing[ringSize];
std::atomic<int> soundRingIndex{0};
}  // namespace

void pushSoundSample(int magnitude) {
    int index = soundRingIndex.load(std::memory_order_relaxed);
    soundRing[index].store(magnitude, std::memory_order_relaxed);
    if (++index >= ringSize) index = 0;
    soundRingIndex.store(index, std::memory_order_relaxed);
}

void onPostMix(int, void* stream, int length, void*) {
    // The configured chunk always holds 100 samples; a shorter buffer gives
    // what it holds and nothing beyond it is read.
    int samples = length > 0 ? length / 2 : 0;
    if (samples > ringSize) samples = ringSize;
    const unsigned char* bytes = static_cast<const unsigned char*>(stream);
    for (int i = 0; i < samples; ++i) {
        int16_t sample;
        std::memcpy(&sample, bytes + 2 * i, 2);  // may be unaligned
        pushSoundSample(sampleMagnitude(sample));
    }
}

int soundLevel() {
    int sum = 0;
    for (const std::atomic<int>& entry : soundRing) sum += entry.load(std::memory_order_relaxed);
    return sum / ringSize;
}

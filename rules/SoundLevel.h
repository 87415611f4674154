// The live sound level: the audio thread records the magnitudes of the first
// 100 samples of every mixed buffer in a ring; the main thread averages it.
// Entries are relaxed atomics, so each is written and read whole without a
// lock; a reader may see two buffers mixed, which is harmless. The ring
// belongs to the playback whose mixer feeds it.
#pragma once
#include <atomic>
#include <cstdint>

// What the level counts for one sample, and over how many it averages; the
// exporter applies the same rule to the decoded track.
constexpr int soundLevelSamples = 100;
inline int sampleMagnitude(int16_t sample) { return sample > 0 ? sample : -int(sample); }

class SoundLevel {
public:
    // A mixed buffer of 16-bit little-endian samples; never reads past
    // length bytes.
    void record(const void* stream, int length);
    void push(int magnitude);
    int level() const;

private:
    std::atomic<int> ring_[soundLevelSamples]{};
    std::atomic<int> index_{0};
};

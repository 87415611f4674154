// The music's waveform as the timeline draws it: for any span of music time,
// the lowest and highest sample in it, found in a few steps at every zoom.
//
// The track is cut into buckets of bucketSeconds (about half a millisecond)
// and each bucket keeps its lowest and highest sample, quantised to a signed
// byte (lows rounded down, highs up, so a peak never shrinks). Each coarser
// level halves the count, pairing neighbours, down to one bucket. A span
// looks at the coarsest level whose buckets are no wider than it, so at most
// four buckets whatever its width: drawing costs the same at every zoom.
//
// Built once per track off the main thread (buildWaveform reads the samples
// through MusicSamples, so the rules stay free of the decoder); the result is
// read-only and shared with the drawing.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include "rules/BeatAxis.h"
#include "rules/BeatClock.h"

// Lowest and highest sample of a span, each in [-1, 1]; none outside the music.
struct WaveformRange {
    float low = 0.0f;
    float high = 0.0f;
    bool any = false;
};

class WaveformSummary {
public:
    explicit WaveformSummary(double bucketSeconds) : bucketSeconds_(bucketSeconds) {}

    // Appends the next bucket of the finest level; then finish() once.
    void add(float low, float high);
    void finish();

    double bucketSeconds() const { return bucketSeconds_; }
    double seconds() const { return bucketSeconds_ * double(levels_.empty() ? 0 : levels_[0].size()); }
    size_t bytes() const;
    // The samples in [fromSeconds, toSeconds).
    WaveformRange range(double fromSeconds, double toSeconds) const;

private:
    struct Bucket {
        int8_t low, high;
    };
    double bucketSeconds_;
    std::vector<std::vector<Bucket>> levels_;  // finest first
};

// The track's samples: the first sample at or after a moment given as
// numerator / denominator seconds, and a read of consecutive samples (zeros
// past the end).
struct MusicSamples {
    std::function<int64_t(int64_t numerator, int64_t denominator)> indexAt;
    std::function<void(int64_t first, int count, float* out)> read;
};

// Finest buckets are 1/2048 s, doubled until a track of durationSeconds
// needs at most maxBuckets of them (a long, low-rate track costs no more
// than this); none when stop turns true before the end.
constexpr int64_t finestBucketsPerSecond = 2048;
constexpr int64_t maxWaveformBuckets = int64_t(1) << 23;
std::shared_ptr<const WaveformSummary> buildWaveform(const MusicSamples& samples,
                                                     double durationSeconds,
                                                     const std::atomic<bool>& stop);

// Music seconds at beat: the player's clock (rules/BeatClock.h) inverted in
// double, so a column's span is exact however deep the zoom.
double musicSecondsAt(const BeatRate& rate, double beat);

// The waveform of each pixel column of the axis's span: column n covers the
// beats from axis.beat(left + n) to axis.beat(left + n + 1), turned into
// music time by the clock's rate.
void waveformColumns(const WaveformSummary& summary, const BeatRate& rate, const BeatAxis& axis,
                     std::vector<WaveformRange>& columns);

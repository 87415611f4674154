// The waveform summary: the lowest and highest sample of any span at every
// resolution, and its columns placed on the beat as the clock hears it (a
// click at beat b is a spike in the column of b's line at every zoom).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "rules/WaveformSummary.h"

namespace {

constexpr int rate = 44100;

// A silent track of seconds with the given samples set.
struct TestTrack {
    std::vector<float> pcm;
    explicit TestTrack(double seconds) : pcm(size_t(seconds * rate), 0.0f) {}
    void set(double atSeconds, float value) { pcm.at(size_t(std::floor(atSeconds * rate))) = value; }
    MusicSamples samples() const {
        return {[](int64_t num, int64_t den) { return int64_t(std::floor(double(num) * rate / double(den))); },
                [this](int64_t first, int count, float* out) {
                    for (int n = 0; n < count; ++n) {
                        const int64_t i = first + n;
                        out[n] = i >= 0 && size_t(i) < pcm.size() ? pcm[size_t(i)] : 0.0f;
                    }
                }};
    }
    std::shared_ptr<const WaveformSummary> summary() const {
        std::atomic<bool> stop{false};
        return buildWaveform(samples(), double(pcm.size()) / rate, stop);
    }
};

}  // namespace

TEST(WaveformSummary, SpansAtEveryResolutionHoldTheirPeaksAndNothingElse) {
    TestTrack track(8.0);
    track.set(1.0, 0.9f);
    track.set(5.5, -0.6f);
    const auto summary = track.summary();
    ASSERT_TRUE(summary);
    EXPECT_NEAR(summary->seconds(), 8.0, 1.0 / 2048);

    const WaveformRange whole = summary->range(0.0, 8.0);
    EXPECT_TRUE(whole.any);
    EXPECT_NEAR(whole.high, 0.9f, 1.0f / 127);
    EXPECT_NEAR(whole.low, -0.6f, 1.0f / 127);
    EXPECT_GE(whole.high, 0.9f);  // rounded outward: a peak never shrinks
    EXPECT_LE(whole.low, -0.6f);

    for (double width : {0.0003, 0.001, 0.01, 0.1, 0.7, 3.0}) {
        SCOPED_TRACE(width);
        const WaveformRange onClick = summary->range(1.0 - width / 2, 1.0 + width / 2);
        EXPECT_GE(onClick.high, 0.9f);
        EXPECT_EQ(onClick.low, 0.0f);
        // A span well clear of both clicks reads silence whatever its level.
        const WaveformRange quiet = summary->range(2.0, 2.0 + std::min(width, 2.0));
        EXPECT_TRUE(quiet.any);
        EXPECT_EQ(quiet.high, 0.0f);
        EXPECT_EQ(quiet.low, 0.0f);
    }
    EXPECT_FALSE(summary->range(-1.0, -0.5).any);
    EXPECT_FALSE(summary->range(8.5, 9.0).any);
}

TEST(WaveformSummary, ClicksOnTheBeatsSpikeInTheirBeatsColumnAtEveryZoom) {
    const BeatRate rate = beatRateOf(Tempo{120.0f, 0.25f});
    TestTrack track(20.0);
    std::vector<float> clickBeats;
    for (float beat = 0; musicSecondsAt(rate, beat) < 19.0; beat += 1.0f) {
        track.set(musicSecondsAt(rate, beat), 1.0f);
        clickBeats.push_back(beat);
    }
    const auto summary = track.summary();
    ASSERT_TRUE(summary);
    std::vector<WaveformRange> columns;
    for (float pixelsPerBeat : {3.0f, 40.0f, 200.0f, 400.0f}) {
        for (float firstBeat : {-0.3f, 2.7f, 11.0f}) {
            SCOPED_TRACE(testing::Message() << pixelsPerBeat << " px/beat from " << firstBeat);
            const float width = 600.0f;
            const BeatAxis axis{firstBeat, firstBeat + width / pixelsPerBeat, 100.0f, width};
            waveformColumns(*summary, rate, axis, columns);
            ASSERT_EQ(columns.size(), size_t(width));
            std::vector<int> spikes;
            for (size_t n = 0; n < columns.size(); ++n)
                if (columns[n].high > 0.5f) spikes.push_back(int(n));
            // Where each beat's line is drawn (columns from the axis's left).
            std::vector<float> lines;
            for (float beat : clickBeats) {
                const float x = axis.x(beat) - axis.left;
                if (x >= 0 && x < width) lines.push_back(x);
            }
            ASSERT_FALSE(lines.empty());
            // A spike's column holds its line, give or take the line's own
            // rounding to a pixel; one spike per beat, none off the beat.
            const auto onLine = [](int column, float line) {
                return std::abs(float(column) + 0.5f - line) <= 1.0f;
            };
            for (float line : lines)
                EXPECT_TRUE(std::any_of(spikes.begin(), spikes.end(),
                                        [&](int c) { return onLine(c, line); }))
                    << "no spike at the line at " << line << ": " << testing::PrintToString(spikes);
            for (int column : spikes)
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                        [&](float line) { return onLine(column, line); }))
                    << "a spike off the beat at column " << column;
            if (pixelsPerBeat >= 40.0f) {
                EXPECT_LE(spikes.size(), 2 * lines.size());
            }
        }
    }
}

TEST(WaveformSummary, StoppedBuildGivesNothingAndLongTracksUseCoarserBuckets) {
    TestTrack track(2.0);
    std::atomic<bool> stop{true};
    EXPECT_FALSE(buildWaveform(track.samples(), 2.0, stop));

    // Two hours in buckets of 1/2048 s would be 14.7 million: the finest
    // level doubles its bucket instead (the samples here are all silence).
    stop = false;
    const MusicSamples silent{[](int64_t num, int64_t den) { return num * 8000 / den; },
                              [](int64_t, int count, float* out) { std::fill(out, out + count, 0.0f); }};
    const auto summary = buildWaveform(silent, 7200.0, stop);
    ASSERT_TRUE(summary);
    EXPECT_DOUBLE_EQ(summary->bucketSeconds(), 2.0 / 2048);
    EXPECT_LE(summary->bytes(), size_t(2 * maxWaveformBuckets * 2 + 64));
}

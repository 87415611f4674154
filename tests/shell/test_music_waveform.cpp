// The editor's waveform of a real MP3: built on a worker from the decoder
// the music texture uses, it holds, for spans of music time, the lowest and
// highest sample of a whole decode of the track; following the same bytes
// again builds nothing, other bytes replace it, and a build in progress is
// stopped when its owner goes.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>
#include "editor/MusicWaveform.h"
#include "tests/WholeMp3.h"

namespace {

std::vector<unsigned char> committedTrack() {
    std::ifstream file("../../assets/track.mp3", std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), {});
}

}  // namespace

TEST(MusicWaveform, TheSummaryHoldsTheWholeDecodesPeaks) {
    const std::vector<unsigned char> bytes = committedTrack();
    ASSERT_FALSE(bytes.empty()) << "cannot open the committed track";
    const auto whole = wholeMp3(bytes.data(), bytes.size());
    MusicWaveform waveform;
    waveform.follow(nullptr, bytes.data(), bytes.size(), BeatRate{});
    waveform.waitForSummary();
    const auto summary = waveform.summary();
    ASSERT_TRUE(summary);
    const double length = double(whole->samples.size()) / whole->sampleRate;
    // The decoder trims the encoder's padding at the end; the listing counts whole frames.
    EXPECT_NEAR(summary->seconds(), length, 0.05);

    const double quantum = 1.0 / 127.0;
    for (double width : {0.002, 0.05, 1.0, 20.0}) {
        for (double from : {0.3, 17.25, length / 2}) {
            SCOPED_TRACE(testing::Message() << width << " s from " << from);
            // The summary's buckets may reach a bucket past the span on
            // either side: compare with the whole decode over that reach.
            const double reach = summary->bucketSeconds() * std::pow(2.0, std::ceil(std::log2(
                                     std::max(1.0, width / summary->bucketSeconds()))));
            const auto at = [&](double s) {
                return std::clamp<int64_t>(int64_t(std::floor(s * whole->sampleRate)), 0,
                                           int64_t(whole->samples.size()));
            };
            const auto inner = std::minmax_element(whole->samples.begin() + at(from),
                                                   whole->samples.begin() + at(from + width));
            const auto outer = std::minmax_element(whole->samples.begin() + at(from - reach),
                                                   whole->samples.begin() + at(from + width + reach));
            const WaveformRange range = summary->range(from, from + width);
            ASSERT_TRUE(range.any);
            EXPECT_GE(range.high + quantum, *inner.second);
            EXPECT_LE(range.low - quantum, *inner.first);
            EXPECT_LE(range.high, std::min(1.0, *outer.second + quantum));
            EXPECT_GE(range.low, std::max(-1.0, *outer.first - quantum));
        }
    }
}

TEST(MusicWaveform, FollowsTheTrackHeardAndStopsWithItsOwner) {
    const std::vector<unsigned char> bytes = committedTrack();
    ASSERT_FALSE(bytes.empty());
    const std::vector<unsigned char> noMusic(4096, 0x55);
    MusicWaveform waveform;
    waveform.follow(nullptr, bytes.data(), bytes.size(), BeatRate{});
    waveform.waitForSummary();
    const auto first = waveform.summary();
    ASSERT_TRUE(first);
    // The same bytes (every frame while the editor shows): nothing rebuilt.
    waveform.follow(nullptr, bytes.data(), bytes.size(), BeatRate{140.0f, 1.0f});
    EXPECT_EQ(waveform.summary(), first);
    EXPECT_EQ(waveform.rate(), (BeatRate{140.0f, 1.0f}));
    // Bytes that do not decode: no waveform, and the old one is gone at once.
    waveform.follow(nullptr, noMusic.data(), noMusic.size(), BeatRate{});
    EXPECT_FALSE(waveform.summary());
    waveform.waitForSummary();
    EXPECT_FALSE(waveform.summary());
    // No music at all.
    waveform.follow(nullptr, nullptr, 0, BeatRate{});
    EXPECT_FALSE(waveform.summary());

    // An owner that goes while its build runs stops and joins it: the
    // worker never outlives the object it writes into (the sanitizer run
    // catches a worker left writing).
    {
        MusicWaveform leaving;
        leaving.follow(nullptr, bytes.data(), bytes.size(), BeatRate{});
    }
}

// Where exported frames sit in time: beats from the frame index, frame
// counts of typed ranges, music positions, and the sound level of a frame
// from decoded samples by the live rule.
#include <gtest/gtest.h>
#include <cmath>
#include "rules/FrameTiming.h"
#include "rules/MusicPcm.h"

namespace {
FrameClock clockAt(double from, int fps) {
    return {from, fps, 130.0, 0.5, 48000};
}
}  // namespace

TEST(FrameTiming, BeatOfFrameFromTheIndex) {
    const FrameClock c = clockAt(0.0, 30);
    EXPECT_EQ(frameBeat(c, 0), 0.0f);
    EXPECT_EQ(frameBeat(c, 30), float(130.0 / 60.0));
    EXPECT_EQ(frameBeat(c, 59), float(59 * (130.0 / 60.0) / 30.0));
    EXPECT_EQ(frameBeat(clockAt(-0.5, 60), 1), float(-0.5 + 130.0 / 60.0 / 60.0));
}

TEST(FrameTiming, LateFramesDoNotDriftFromTheFormula) {
    // A float step added per frame would be off by many ulps this far in.
    const FrameClock c = clockAt(12.25, 60);
    for (int64_t n : {8335, 100000, 1000000}) {
        const double exact = 12.25 + double(n) * (130.0 / 60.0) / 60.0;
        EXPECT_EQ(frameBeat(c, n), float(exact)) << n;
    }
}

TEST(FrameTiming, FrameCountsOfRanges) {
    const struct {
        double from, to;
        int fps;
        int64_t frames;
    } cases[] = {
        {0.0, 13.0 / 3.0, 30, 60},  // two seconds, exactly
        {0.0, 4.333333, 30, 60},    // two seconds as typed
        {0.0, 4.3333333333, 30, 60},
        {0.0, 4.34, 30, 61},        // a little more gives one frame more
        {0.0, 301.0, 60, 8336},     // the whole run: 8335.38 frames
        {10.0, 10.0000001, 60, 1},  // frame 0 is in any non-empty range
        {-0.5, 1.6666666666666667, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameCount(clockAt(c.from, c.fps), c.to), c.frames) << c.from << " " << c.to;
}

TEST(FrameTiming, MusicPositionOfFrames) {
    // Beat -0.5 is the track's first sample; beat 0 is 0.2308 s in.
    EXPECT_EQ(frameSample(clockAt(-0.5, 30), 0), 0);
    EXPECT_EQ(frameSample(clockAt(0.0, 30), 0), 11076);  // 11076.92
    // One frame at 30 fps is 1600 samples at 48 kHz, however far in.
    const FrameClock c = clockAt(-0.5, 30);
    for (int64_t n : {1, 2, 3, 1000, 250000}) EXPECT_EQ(frameSample(c, n), 1600 * n) << n;
    EXPECT_LT(frameSample(clockAt(-10.0, 30), 0), 0);
    EXPECT_EQ(audioLength(c, 60), 96000);
    EXPECT_EQ(audioLength(clockAt(0.0, 7), 1), 6857);  // 6857.14
}

TEST(MusicPcm, SamplesOutsideTheStretchAreSilence) {
    MusicPcm pcm;
    pcm.first = 10;
    pcm.samples = {1, -2, 3, -4};  // stereo frames 10 and 11
    EXPECT_EQ(sampleAt(pcm, 19), 0);
    EXPECT_EQ(sampleAt(pcm, 20), 1);
    EXPECT_EQ(sampleAt(pcm, 23), -4);
    EXPECT_EQ(sampleAt(pcm, 24), 0);
    EXPECT_EQ(sampleAt(pcm, -5), 0);
}

TEST(MusicPcm, LevelFollowsTheLiveRule) {
    MusicPcm pcm;
    pcm.first = 1000;
    pcm.samples.assign(400, -300);
    EXPECT_EQ(soundLevelAt(pcm, 1000), 300);
    EXPECT_EQ(soundLevelAt(pcm, 1150), 300);  // the last 100 samples
    for (int i = 0; i < 100; ++i) pcm.samples[size_t(i)] = int16_t(i + 1);
    EXPECT_EQ(soundLevelAt(pcm, 1000), 50);  // 5050 / 100, truncated
    pcm.samples[0] = -32768;
    EXPECT_EQ(soundLevelAt(pcm, 1000), 378);  // 37817 / 100: -32768 counts as 32768
    // Half the window past the end of the track is silence, not a shorter mean.
    EXPECT_EQ(soundLevelAt(pcm, 1175), 150);
    EXPECT_EQ(soundLevelAt(pcm, 1200), 0);
    EXPECT_EQ(soundLevelAt(pcm, 900), 0);
}

// Time <-> beat at a document's tempo: the built-in tempo gives the very
// floats every document has always played and exported with; at other
// tempos the player's clock, the export's frames, their samples and the
// music's time (iTime, the music texture) agree on where every beat falls;
// and a tempo change moves the clock's beat, never the music.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "rules/AudioClock.h"
#include "rules/BeatClock.h"
#include "rules/FrameTiming.h"

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const Tempo tempos[] = {
    {120.0f, 0.0f}, {128.0f, 0.25f}, {140.0f, -1.5f}, {87.5f, 2.0f},
    {20.0f, 0.1f},  {999.0f, 3.0f},  {130.0f, 0.0f},  {174.0f, 3599.0f},
};

}  // namespace

TEST(TempoClock, TheBuiltInTempoIsTodaysClockBitForBit) {
    const BeatRate rate = beatRateOf(Tempo{});
    EXPECT_EQ(bitsOf(rate.beatsPerMinute), bitsOf(130.0f));
    EXPECT_EQ(bitsOf(rate.beatOffset), bitsOf(0.5f));
    for (uint32_t ms : {0u, 1u, 230u, 231u, 4615u, 139153u, 139154u, 600000u, 4000000000u})
        EXPECT_EQ(bitsOf(beatAtTicks(ms, 0, rate)), bitsOf(float(ms) * 130.0f / 60000.0f - 0.5f))
            << ms;
    for (float beat : {-0.5f, 0.0f, 0.001f, 16.0f, 100.25f, 301.0f, 528.0f}) {
        EXPECT_EQ(beatToMilliseconds(beat, rate),
                  uint32_t((beat + 0.5f) * 60000.0f / 130.0f)) << beat;
        EXPECT_EQ(bitsOf(musicSecondsAtBeat(beat, rate)), bitsOf((beat + 0.5f) * 60.0f / 130.0f))
            << beat;
    }
    // The export's clock: the same doubles as the constants gave it.
    const FrameClock today{12.5, 60, 130.0, 0.5, 48000};
    const FrameClock clock = frameClockAt(12.5, 60, rate, 48000);
    for (int64_t n : {0, 1, 59, 60, 12345, 1000000}) {
        EXPECT_EQ(bitsOf(frameBeat(clock, n)), bitsOf(frameBeat(today, n))) << n;
        EXPECT_EQ(frameSample(clock, n), frameSample(today, n)) << n;
    }
    EXPECT_EQ(frameCount(clock, 301.0), frameCount(today, 301.0));
}

// Frame n of an export that starts with the music is n / 50 seconds in:
// what the player's clock shows at that tick, the sample the export takes
// the sound from, and the music time the shaders see.
TEST(TempoClock, PlayerAndExportAgreeAtEveryTempo) {
    const int fps = 50, rate = 48000;
    for (const Tempo& tempo : tempos) {
        SCOPED_TRACE(testing::Message() << tempo.beatsPerMinute << " BPM, beat 0 at "
                                        << tempo.beatZeroSeconds << " s");
        const BeatRate beats = beatRateOf(tempo);
        const FrameClock clock = frameClockAt(-double(beats.beatOffset), fps, beats, rate);
        // Beat 0 falls where the tempo puts it, both ways.
        EXPECT_NEAR(musicSecondsAtBeat(0.0f, beats), tempo.beatZeroSeconds,
                    1e-6 * (1.0 + std::abs(tempo.beatZeroSeconds)));
        EXPECT_NEAR(beatAtMusicSeconds(tempo.beatZeroSeconds, beats), 0.0f,
                    2e-6f * (1.0f + std::abs(beats.beatOffset)));
        for (int64_t n : {0, 1, 7, 50, 999, 15000, 180000}) {
            const uint32_t ms = uint32_t(n * 1000 / fps);
            const float played = beatAtTicks(ms, 0, beats);
            const float exported = frameBeat(clock, n);
            // A float beat is as fine as its size allows; far under a millisecond.
            const float ulps = 4.0f * std::abs(exported) * 1.2e-7f + 1e-5f;
            EXPECT_NEAR(played, exported, ulps) << "frame " << n;
            EXPECT_EQ(frameSample(clock, n), n * rate / fps) << "frame " << n;
            // Four float steps of the largest beat involved, in seconds.
            const double secondsUlps =
                4.0 * 1.2e-7 * (std::abs(exported) + std::abs(beats.beatOffset)) * 60.0 /
                tempo.beatsPerMinute;
            EXPECT_NEAR(musicSecondsAtBeat(exported, beats), double(ms) / 1000.0,
                        secondsUlps + 1e-5)
                << "frame " << n;
            // Seeking to the beat starts the music where the clock counts it.
            const uint32_t seek = beatToMilliseconds(played, beats);
            EXPECT_LE(seek, ms + 1);
            EXPECT_GE(seek + 1, ms) << "frame " << n;
        }
        // An export's length in frames is the music's length at that tempo.
        EXPECT_EQ(frameCount(frameClockAt(0.0, fps, beats, rate), double(tempo.beatsPerMinute)),
                  60 * fps);
    }
}

// The clock anchored to the mixed music: a new tempo leaves the start tick
// alone and reads the same moment of the music at the new rate, held beat
// and shown beat alike.
TEST(TempoClock, ATempoChangeKeepsTheMusicWhereItIs) {
    const BeatRate from = beatRateOf(Tempo{}), to = beatRateOf(Tempo{120.0f, 1.0f});
    AudioClock clock(from);
    clock.expect(10.0f);
    EXPECT_FLOAT_EQ(clock.beatAt(5000), 10.0f);
    clock.setRate(to);
    const float heldSeconds = musicSecondsAtBeat(10.0f, from);
    EXPECT_NEAR(clock.beatAt(5000), beatAtMusicSeconds(heldSeconds, to), 1e-4f);

    clock.bufferMixed(1000, 4800, 48000, 0);  // the music at beat 10 is heard at tick 1000
    const uint32_t startMs = 1000 - beatToMilliseconds(10.0f, from);
    const float before = clock.beatAt(3000);
    EXPECT_NEAR(before, beatAtTicks(3000, startMs, to), 1e-4f);
    clock.setRate(from);
    EXPECT_NEAR(clock.beatAt(3000), beatAtTicks(3000, startMs, from), 1e-4f);
    // Slower again: the beat goes back with the tempo, not held at the faster one.
    clock.setRate(to);
    EXPECT_NEAR(clock.beatAt(3000), before, 1e-4f);
    EXPECT_NEAR(clock.beatAt(3500), beatAtTicks(3500, startMs, to), 1e-4f);
}

// The audio-anchored beat clock with ticks, buffer sizes and rates as plain
// numbers: holding still until a buffer is mixed, the start tick taken from
// the buffer's tick, output delay and music position, following a device
// that delivers late, never stepping back, and buffers that arrive from
// another thread.
#include <gtest/gtest.h>
#include <thread>
#include "rules/AudioClock.h"
#include "rules/BeatClock.h"

namespace {
constexpr uint32_t rate = 48000;
constexpr uint32_t frames = 4096;  // 85.333 ms
// The tick at which ms of music have played after a start at startTick.
float beatAfter(uint32_t ms) { return beatAtTicks(ms, 0); }
}  // namespace

TEST(AudioClock, HoldsTheBeatUntilTheFirstBufferIsMixed) {
    AudioClock clock;
    EXPECT_FLOAT_EQ(clock.beatAt(5000), -0.5f);  // nothing started yet
    clock.expect(-0.5f);
    uint32_t start = 0;
    EXPECT_FALSE(clock.startTicks(&start));
    EXPECT_FLOAT_EQ(clock.beatAt(10000), -0.5f);
    EXPECT_FLOAT_EQ(clock.beatAt(10500), -0.5f);

    // Mixed at tick 10600 on a driver that plays it at once: the music's
    // first sample is heard at 10600.
    clock.bufferMixed(10600, frames, rate, 0);
    ASSERT_TRUE(clock.startTicks(&start));
    EXPECT_EQ(start, 10600u);
    EXPECT_FLOAT_EQ(clock.beatAt(10600 + 231), beatAfter(231));
}

TEST(AudioClock, StartTickFromTickDelayAndPositionOfEachBuffer) {
    struct Case {
        const char* what;
        float beat;        // where the music was sent
        uint32_t delayMs;  // output delay of the device
    };
    const Case cases[] = {
        {"start, disk driver", -0.5f, 0},
        {"seek to beat 16, disk driver", 16.0f, 0},
        {"seek to beat 16, device one buffer behind", 16.0f, 85},
        {"resume at beat 300.25, device", 300.25f, 85},
    };
    for (const Case& c : cases) {
        AudioClock clock;
        clock.expect(c.beat);
        const uint32_t ms = beatToMilliseconds(c.beat);
        uint32_t start = 0;
        // The first buffer begins at the expected position, each later one a
        // buffer further, whatever its tick says.
        const uint32_t ticks[] = {20000, 20090, 20171, 20300};
        for (int i = 0; i < 4; ++i) {
            clock.bufferMixed(ticks[i], frames, rate, c.delayMs);
            ASSERT_TRUE(clock.startTicks(&start)) << c.what;
            const uint32_t position = ms + uint32_t((i * 4096 * 1000 + rate / 2) / rate);
            EXPECT_EQ(start, ticks[i] + c.delayMs - position) << c.what << ", buffer " << i;
        }
    }
}

TEST(AudioClock, FollowsADeviceThatDeliversSlowerThanTheTickCounter) {
    // A driver that takes 87 ms per 85.33 ms buffer: after 100 buffers the
    // sound is 165 ms behind the tick counter, and so is the picture.
    AudioClock clock;
    clock.expect(-0.5f);
    for (int i = 0; i < 100; ++i) clock.bufferMixed(1000 + i * 87, frames, rate, 0);
    // Buffer 99 began 8448 ms into the music, at tick 1000 + 99 * 87.
    const uint32_t now = 1000 + 100 * 87;
    EXPECT_FLOAT_EQ(clock.beatAt(now), beatAfter(8448 + 87));
    EXPECT_LT(clock.beatAt(now), beatAfter(8700) - 0.3f);
}

TEST(AudioClock, ALateBufferHoldsThePictureInsteadOfSteppingBack) {
    AudioClock clock;
    clock.expect(10.0f);
    clock.bufferMixed(5000, frames, rate, 0);
    const float before = clock.beatAt(5080);
    // The next buffer comes 20 ms late: its start tick is 20 ms later.
    clock.bufferMixed(5000 + 85 + 20, frames, rate, 0);
    EXPECT_FLOAT_EQ(clock.beatAt(5090), before);
    EXPECT_GT(clock.beatAt(5200), before);
    // A device one buffer behind: right after the mix, the buffer is not yet
    // heard, and the beat stays at the one it is about to play.
    AudioClock device;
    device.expect(10.0f);
    device.bufferMixed(7000, frames, rate, 85);
    EXPECT_FLOAT_EQ(device.beatAt(7010), 10.0f);
    EXPECT_GT(device.beatAt(7100), 10.0f);
}

TEST(AudioClock, BuffersMixedBeforeTheLatestExpectDoNotCount) {
    AudioClock clock;
    clock.expect(-0.5f);
    clock.bufferMixed(1000, frames, rate, 0);
    clock.bufferMixed(1085, frames, rate, 0);
    // A seek: the clock holds the new beat until a buffer from there is mixed,
    // and counts positions from the seek, not from the start.
    clock.expect(40.0f);
    uint32_t start = 0;
    EXPECT_FALSE(clock.startTicks(&start));
    EXPECT_FLOAT_EQ(clock.beatAt(1150), 40.0f);
    EXPECT_FLOAT_EQ(clock.beatAt(1160), 40.0f);
    clock.bufferMixed(1170, frames, rate, 0);
    ASSERT_TRUE(clock.startTicks(&start));
    EXPECT_EQ(start, 1170u - beatToMilliseconds(40.0f));
    // A seek backwards moves the picture back: it starts a new hold.
    clock.expect(2.0f);
    EXPECT_FLOAT_EQ(clock.beatAt(1300), 2.0f);
}

TEST(AudioClock, BuffersFromTheAudioThread) {
    // The main thread reads while another thread reports buffers: every value
    // it sees is one that thread published, and the beat never steps back.
    AudioClock clock;
    clock.expect(-0.5f);
    std::thread audio([&] {
        for (uint32_t i = 0; i < 20000; ++i) clock.bufferMixed(1000 + i * 85, 512, rate, 0);
    });
    float last = -0.5f;
    for (int i = 0; i < 20000; ++i) {
        const float beat = clock.beatAt(1000 + uint32_t(i) * 85);
        ASSERT_GE(beat, last);
        last = beat;
    }
    audio.join();
    uint32_t start = 0;
    ASSERT_TRUE(clock.startTicks(&start));
    // 512 frames take 10.667 ms: the last buffer (19999) begins 213323 ms in.
    EXPECT_EQ(start, 1000u + 19999u * 85u - 213323u);
}

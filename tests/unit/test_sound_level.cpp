// The sound level ring: magnitudes of the first 100 samples of a buffer,
// averaged with integer division.
#include <gtest/gtest.h>
#include <vector>
#include "rules/SoundLevel.h"

namespace {
struct Level : testing::Test {
    int levelAfter(std::vector<int16_t> samples) {
        ring.record(samples.data(), static_cast<int>(samples.size() * 2));
        return ring.level();
    }
    void fillRing(int value) {
        for (int i = 0; i < 100; ++i) ring.push(value);
    }
    SoundLevel ring;
};
}  // namespace

TEST(SoundLevelRing, StartsSilentAndRingsAreTheirOwn) {
    SoundLevel fresh, other;
    EXPECT_EQ(fresh.level(), 0);
    std::vector<int16_t> loud(100, 1000);
    other.record(loud.data(), 200);
    EXPECT_EQ(other.level(), 1000);
    EXPECT_EQ(fresh.level(), 0);
}

TEST_F(Level, NegativeSamplesCountByMagnitude) {
    EXPECT_EQ(levelAfter(std::vector<int16_t>(8192, -300)), 300);
}

TEST_F(Level, OneToHundredAveragesToFifty) {
    std::vector<int16_t> samples(8192, 9999);
    for (int i = 0; i < 100; ++i) samples[i] = int16_t(i + 1);
    EXPECT_EQ(levelAfter(samples), 50);  // 5050 / 100, truncated
}

TEST_F(Level, MostNegativeSampleCountsAsFullScale) {
    EXPECT_EQ(levelAfter(std::vector<int16_t>(100, -32768)), 32768);
    std::vector<int16_t> one(100, 0);
    one[0] = -32768;
    EXPECT_EQ(levelAfter(one), 327);
}

TEST_F(Level, SilenceClearsTheLevelAfterOneBuffer) {
    fillRing(1000);
    EXPECT_EQ(levelAfter(std::vector<int16_t>(8192, 0)), 0);
}

TEST_F(Level, ShortBufferPushesOnlyWhatItHolds) {
    fillRing(0);
    // Ten samples of 1000 followed by memory that must not be read: the rest
    // of the ring keeps its zeros.
    std::vector<int16_t> block(100, 32000);
    for (int i = 0; i < 10; ++i) block[i] = 1000;
    ring.record(block.data(), 10 * 2);
    EXPECT_EQ(ring.level(), 100);
    ring.record(block.data(), 0);
    ring.record(block.data(), 1);  // half a sample
    EXPECT_EQ(ring.level(), 100);
}

TEST_F(Level, UnalignedBufferIsReadAsLittleEndianSamples) {
    fillRing(0);
    std::vector<unsigned char> bytes(1 + 200, 0);
    for (int i = 0; i < 100; ++i) {
        bytes[1 + 2 * i] = 0x2C;  // 300 = 0x012C
        bytes[2 + 2 * i] = 0x01;
    }
    ring.record(bytes.data() + 1, 200);
    EXPECT_EQ(ring.level(), 300);
}

// The sound level ring: magnitudes of the first 100 samples of a buffer,
// averaged with integer division.
#include <gtest/gtest.h>
#include <vector>
#include "rules/SoundLevel.h"

namespace {
int levelAfter(std::vector<int16_t> samples) {
    onPostMix(-2, samples.data(), static_cast<int>(samples.size() * 2), nullptr);
    return soundLevel();
}

void fillRing(int value) {
    for (int i = 0; i < 100; ++i) pushSoundSample(value);
}
}  // namespace

TEST(SoundLevel, NegativeSamplesCountByMagnitude) {
    EXPECT_EQ(levelAfter(std::vector<int16_t>(8192, -300)), 300);
}

TEST(SoundLevel, OneToHundredAveragesToFifty) {
    std::vector<int16_t> samples(8192, 9999);
    for (int i = 0; i < 100; ++i) samples[i] = int16_t(i + 1);
    EXPECT_EQ(levelAfter(samples), 50);  // 5050 / 100, truncated
}

TEST(SoundLevel, MostNegativeSampleCountsAsFullScale) {
    EXPECT_EQ(levelAfter(std::vector<int16_t>(100, -32768)), 32768);
    std::vector<int16_t> one(100, 0);
    one[0] = -32768;
    EXPECT_EQ(levelAfter(one), 327);
}

TEST(SoundLevel, SilenceClearsTheLevelAfterOneBuffer) {
    fillRing(1000);
    EXPECT_EQ(levelAfter(std::vector<int16_t>(8192, 0)), 0);
}

TEST(SoundLevel, ShortBufferPushesOnlyWhatItHolds) {
    fillRing(0);
    // Ten samples of 1000 followed by memory that must not be read: the rest
    // of the ring keeps its zeros.
    std::vector<int16_t> block(100, 32000);
    for (int i = 0; i < 10; ++i) block[i] = 1000;
    onPostMix(-2, block.data(), 10 * 2, nullptr);
    EXPECT_EQ(soundLevel(), 100);
    onPostMix(-2, block.data(), 0, nullptr);
    onPostMix(-2, block.data(), 1, nullptr);  // half a sample
    EXPECT_EQ(soundLevel(), 100);
}

TEST(SoundLevel, UnalignedBufferIsReadAsLittleEndianSamples) {
    fillRing(0);
    std::vector<unsigned char> bytes(1 + 200, 0);
    for (int i = 0; i < 100; ++i) {
        bytes[1 + 2 * i] = 0x2C;  // 300 = 0x012C
        bytes[2 + 2 * i] = 0x01;
    }
    onPostMix(-2, bytes.data() + 1, 200, nullptr);
    EXPECT_EQ(soundLevel(), 300);
}

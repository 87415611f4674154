// The music texture's bytes: where a sine lands, what silence gives, that
// the smoothing depends on the moment and not on the frame rate, and the
// MP3 read a window at a time: equal to the whole track, and each part of
// joined MP3s timed at its own rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include "render/MonoMusicDecode.h"
#include "render/MusicSpectrum.h"
#include "tests/JoinedMp3.h"
#include "tests/WholeMp3.h"

namespace {

std::shared_ptr<MonoMusic> sine(double hertz, int rate, double seconds, double start = 0.0,
                                double amplitude = 0.5) {
    auto track = std::make_shared<MonoMusic>();
    track->sampleRate = rate;
    track->samples.resize(size_t((start + seconds) * rate));
    for (size_t n = size_t(start * rate); n < track->samples.size(); ++n)
        track->samples[n] = float(amplitude * std::sin(2.0 * M_PI * hertz * double(n) / rate));
    return track;
}

int loudestBin(const MusicTexels& texels) {
    int best = 0;
    for (int k = 1; k < musicTextureWidth; ++k)
        if (texels[size_t(k)] > texels[size_t(best)]) best = k;
    return best;
}

TEST(MusicSpectrum, ASineLandsInItsBinAndTheWaveformFollowsIt) {
    struct Case { double hertz; int rate; int bin; } cases[] = {
        {1000.0, 44100, 46},  // 1000 / (44100 / 2048) = 46.4
        {1000.0, 48000, 43},  // 1000 / (48000 / 2048) = 42.7
        {5000.0, 44100, 232},
    };
    for (const Case& c : cases) {
        // Quiet enough (-47 dB in its bin) that the peak is not clamped at 255.
        MusicSpectrum quiet(sine(c.hertz, c.rate, 3.0, 0.0, 0.02));
        MusicTexels texels;
        quiet.texelsAt(2.0, 0.0, texels);
        EXPECT_EQ(loudestBin(texels), c.bin) << c.hertz << " Hz at " << c.rate;
        EXPECT_NEAR(texels[size_t(c.bin)], 190, 12) << c.hertz << " Hz at " << c.rate;
        EXPECT_EQ(texels[10], 0) << "far from the sine is below -100 dB";
        MusicSpectrum spectrum(sine(c.hertz, c.rate, 3.0));
        spectrum.texelsAt(2.0, 0.0, texels);
        int low = 255, high = 0;
        for (int n = 0; n < musicTextureWidth; ++n) {
            low = std::min<int>(low, texels[size_t(musicTextureWidth + n)]);
            high = std::max<int>(high, texels[size_t(musicTextureWidth + n)]);
        }
        EXPECT_NEAR(low, 64, 2);  // 128 * (1 - 0.5)
        EXPECT_NEAR(high, 191, 2);
    }
}

TEST(MusicSpectrum, SilenceBeforeAfterAndWhilePaused) {
    // One second of silence, then a second of sine, then the track ends.
    MusicSpectrum spectrum(sine(1000.0, 44100, 1.0, 1.0));
    MusicTexels texels;
    for (double seconds : {-5.0, 0.0, 0.5, 30.0}) {
        spectrum.texelsAt(seconds, 0.0, texels);
        for (int n = 0; n < musicTextureWidth; ++n) {
            ASSERT_EQ(texels[size_t(n)], 0) << "spectrum at " << seconds << " s";
            ASSERT_EQ(texels[size_t(musicTextureWidth + n)], 128) << "waveform at " << seconds;
        }
    }
    // Just after the end the spectrum still decays, as an analyser's would.
    spectrum.texelsAt(2.0 + 3.0 / 60.0, 0.0, texels);
    const uint8_t afterEnd = texels[46];
    EXPECT_GT(afterEnd, 0);
    spectrum.texelsAt(2.0 + 30.0 / 60.0, 0.0, texels);
    EXPECT_LT(texels[46], afterEnd);

    // Paused mid-sine: the waveform is silence at once, the spectrum decays.
    spectrum.texelsAt(1.5, 0.0, texels);
    const uint8_t playing = texels[46];
    spectrum.texelsAt(1.5, 0.1, texels);
    EXPECT_LT(texels[46], playing);
    EXPECT_GT(texels[46], 0);
    EXPECT_EQ(texels[musicTextureWidth + 7], 128);
    spectrum.texelsAt(1.5, 2.0, texels);
    EXPECT_EQ(texels[46], 0);
}

TEST(MusicSpectrum, TheSameMomentGivesTheSameBytesAtAnyFrameRate) {
    // A sine that starts at 0.5 s: after one second the smoothed rise must
    // read the same however many frames led there, and from a fresh
    // analyser (an export that starts there, or a seek) too.
    auto track = sine(440.0, 44100, 2.0, 0.5);
    MusicTexels reference;
    MusicSpectrum fresh(track);
    fresh.texelsAt(1.0 + 1.0 / 7.0, 0.0, reference);
    for (int fps : {30, 60, 144}) {
        MusicSpectrum spectrum(track);
        MusicTexels texels;
        for (int frame = 0; frame <= fps; ++frame) spectrum.texelsAt(double(frame) / fps, 0.0, texels);
        spectrum.texelsAt(1.0 + 1.0 / 7.0, 0.0, texels);
        EXPECT_EQ(texels, reference) << fps << " frames a second";
    }
    // A seek back and forth: the texture is taken from the new place at once,
    // with nothing left of where it was before.
    MusicSpectrum seeking(track);
    MusicTexels texels;
    seeking.texelsAt(1.9, 0.0, texels);
    seeking.texelsAt(0.3, 0.0, texels);
    MusicTexels silent;
    MusicSpectrum(track).texelsAt(0.3, 0.0, silent);
    EXPECT_EQ(texels, silent) << "back before the sine starts";
    seeking.texelsAt(1.0 + 1.0 / 7.0, 0.0, texels);
    EXPECT_EQ(texels, reference) << "forward again";
    // Within the rise the value climbs: the smoothing is really there.
    MusicTexels early;
    fresh.texelsAt(0.5 + 2.0 / 60.0, 0.0, early);
    EXPECT_LT(early[20], reference[20]);
}

std::vector<unsigned char> committedTrack() {
    std::ifstream file("../../assets/track.mp3", std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), {});
}

// Windows of the committed track, read in any order, equal a decode of the
// whole track sample for sample, and so give the same texture; the listing
// made on a worker gives the same as one made at once; and what is kept
// stays small however much of the track was read.
TEST(MonoTrackDecode, WindowsEqualTheWholeTrack) {
    const std::vector<unsigned char> bytes = committedTrack();
    ASSERT_FALSE(bytes.empty()) << "cannot open the committed track";
    const auto whole = wholeMp3(bytes.data(), bytes.size());
    ASSERT_EQ(whole->sampleRate, 44100);
    auto windows = std::make_shared<Mp3MonoMusic>(bytes.data(), bytes.size());
    windows->scan();
    std::string reason;
    ASSERT_TRUE(windows->playable(reason)) << reason;
    auto background = std::make_shared<Mp3MonoMusic>(bytes.data(), bytes.size());
    background->scanInBackground();

    const int64_t length = int64_t(whole->samples.size());
    std::vector<float> got(70000), want(70000);
    for (int64_t first : {int64_t(-500), int64_t(0), int64_t(1151), int64_t(4000000),
                          int64_t(1234567), length - 30000, int64_t(777)}) {
        windows->read(first, int(got.size()), got.data());
        whole->read(first, int(want.size()), want.data());
        const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
        ASSERT_TRUE(differ.first == got.end())
            << "samples from " << first << " differ at " << (differ.first - got.begin()) << ": "
            << *differ.first << " for " << *differ.second;
    }
    MusicSpectrum fromWindows(windows), fromWhole(whole), fromBackground(background);
    for (double seconds : {0.01, 40.0, 97.3, 12.0, 240.55}) {
        EXPECT_EQ(windows->indexAt(seconds, 1.0), whole->indexAt(seconds, 1.0));
        MusicTexels a, b, c;
        fromWindows.texelsAt(seconds, 0.0, a);
        fromWhole.texelsAt(seconds, 0.0, b);
        ASSERT_TRUE(background->readyAt(seconds, std::chrono::seconds(60)));
        fromBackground.texelsAt(seconds, 0.0, c);
        EXPECT_EQ(a, b) << seconds << " s";
        EXPECT_EQ(c, b) << seconds << " s, listed on a worker";
    }
    EXPECT_LT(windows->bytesHeld(), size_t(1) << 20);
}

// Two MP3s joined end to end: each part is heard at its own rate, so a sine
// lands in its own bin before and after the join, and the track lasts as
// long as both parts.
TEST(MonoTrackDecode, JoinedPartsAreEachTimedAtTheirOwnRate) {
    const Mp3Part first{44100, 2, 440.0, 2.0};
    for (const Mp3Part& second : {Mp3Part{8000, 1, 1000.0, 2.0}, Mp3Part{44100, 1, 1000.0, 2.0},
                                  Mp3Part{22050, 2, 1000.0, 2.0}}) {
        SCOPED_TRACE(std::to_string(second.rate) + " Hz, " + std::to_string(second.channels));
        const std::vector<unsigned char> bytes = joinedMp3({first, second});
        ASSERT_FALSE(bytes.empty());
        auto track = std::make_shared<Mp3MonoMusic>(bytes.data(), bytes.size());
        track->scan();
        MusicSpectrum spectrum(track);
        MusicTexels texels;
        // The loud sine fills a few bins to 255; the first of them is taken.
        spectrum.texelsAt(1.5, 0.0, texels);
        EXPECT_NEAR(loudestBin(texels), 440.0 / (44100.0 / musicFftSize), 2.0);
        spectrum.texelsAt(3.5, 0.0, texels);
        EXPECT_NEAR(loudestBin(texels), 1000.0 / (second.rate / double(musicFftSize)), 2.0);
        // The sine itself, half a second of it, just before 3.5 s.
        const int count = second.rate / 2;
        std::vector<float> samples(static_cast<size_t>(count));
        track->read(track->indexAt(3.5, 1.0) - count, count, samples.data());
        EXPECT_NEAR(sineHertz(samples, 0, size_t(count), 1, 0, second.rate), 1000.0, 5.0);
        // Both parts with their encoder delays, and silence after.
        spectrum.texelsAt(3.95, 0.0, texels);
        EXPECT_NE(texels[musicTextureWidth + 100], 128);
        spectrum.texelsAt(4.5, 0.0, texels);
        EXPECT_EQ(texels[musicTextureWidth + 100], 128);
    }
}

TEST(MonoTrackDecode, WhatIsNoMp3IsRefusedInOneLine) {
    const char junk[] = "this is not an MP3 at all, only text that goes on for a while";
    Mp3MonoMusic track(junk, sizeof junk);
    track.scan();
    std::string reason;
    EXPECT_FALSE(track.playable(reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find('\n'), std::string::npos);
}

}  // namespace

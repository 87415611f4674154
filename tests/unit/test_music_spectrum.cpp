// The music texture's bytes: where a sine lands, what silence gives, that
// the smoothing depends on the moment and not on the frame rate, and the
// committed track decoding to the samples the texture is taken from.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include "render/MonoTrackDecode.h"
#include "render/MusicSpectrum.h"

namespace {

std::shared_ptr<MonoTrack> sine(double hertz, int rate, double seconds, double start = 0.0,
                                double amplitude = 0.5) {
    auto track = std::make_shared<MonoTrack>();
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

TEST(MonoTrackDecode, TheCommittedTrackDecodesAtItsOwnRate) {
    std::ifstream file("../../assets/track.mp3", std::ios::binary);
    ASSERT_TRUE(file) << "cannot open the committed track";
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    MonoTrack track;
    std::string reason;
    ASSERT_TRUE(decodeMonoTrack(bytes.data(), bytes.size(), track, reason)) << reason;
    EXPECT_EQ(track.sampleRate, 44100);
    // Long enough for the 528-beat timeline at 130 beats a minute.
    EXPECT_GT(double(track.samples.size()) / track.sampleRate, 528.0 * 60.0 / 130.0);
    float peak = 0;
    for (float s : track.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);

    const char junk[] = "this is not an MP3 at all, only text that goes on for a while";
    EXPECT_FALSE(decodeMonoTrack(junk, sizeof junk, track, reason));
    EXPECT_FALSE(reason.empty());
}

}  // namespace

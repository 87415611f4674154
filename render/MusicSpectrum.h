// What the music texture holds at a moment of the music: row 0 the spectrum,
// row 1 the waveform, 512 bytes each, as ShaderToy's music channel lays them
// out. GL-free, so the numbers are tested without a context.
//
// The spectrum is the magnitude of a 2,048-sample FFT (Blackman window) of the
// mono track ending at the moment, in decibels mapped from -100 dB -> 0 to
// -30 dB -> 255, smoothed over time like a web audio analyser (0.8 per
// 1/60 s). The smoothing runs on a fixed grid of music time, 60 steps a
// second counted from the track's start, over the last 48 steps (0.8^48 is
// 2e-5, below what a byte shows), so the texture is a function of the moment
// alone: the same at 30, 60 or 144 frames a second, and the same in an export
// as live. The waveform is the last 512 samples before the exact moment.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int musicTextureWidth = 512;
constexpr int musicTextureHeight = 2;
constexpr int musicFftSize = 2048;

// The track as the analyser reads it: mono (left and right averaged), -1 to
// 1, one sample index across the whole track, each part at its own rate.
// Before the first sample and after the last is silence.
class MonoSamples {
public:
    virtual ~MonoSamples() = default;
    // The sample the moment numerator / denominator seconds falls in.
    virtual int64_t indexAt(double numerator, double denominator) = 0;
    // Samples [first, first + count) into out.
    virtual void read(int64_t first, int count, float* out) = 0;
};

// A track held whole, at one rate.
struct MonoMusic : MonoSamples {
    int sampleRate = 44100;
    std::vector<float> samples;

    float at(int64_t index) const {
        return index >= 0 && uint64_t(index) < samples.size() ? samples[size_t(index)] : 0.0f;
    }
    int64_t indexAt(double numerator, double denominator) override {
        return int64_t(std::floor(numerator * sampleRate / denominator));
    }
    void read(int64_t first, int count, float* out) override {
        for (int n = 0; n < count; ++n) out[n] = at(first + n);
    }
};

using MusicTexels = std::array<uint8_t, musicTextureWidth * musicTextureHeight>;

class MusicSpectrum {
public:
    static constexpr double stepsPerSecond = 60.0;
    static constexpr int smoothingSteps = 48;
    static constexpr float smoothing = 0.8f;

    explicit MusicSpectrum(std::shared_ptr<MonoSamples> track);
    ~MusicSpectrum();
    MusicSpectrum(const MusicSpectrum&) = delete;
    MusicSpectrum& operator=(const MusicSpectrum&) = delete;

    // The texture at `seconds` of music time. While the music is paused, the
    // picture still hears silence: pausedSeconds (wall time since the pause)
    // decays the spectrum as silence would and flattens the waveform.
    void texelsAt(double seconds, double pausedSeconds, MusicTexels& out);

private:
    struct Step {
        int64_t index = INT64_MIN;
        std::array<float, musicTextureWidth> magnitude{};
    };
    const std::array<float, musicTextureWidth>& magnitudeAt(int64_t step);

    std::shared_ptr<MonoSamples> track_;
    void* fft_ = nullptr;  // kiss_fftr_cfg, kept out of the header
    std::vector<float> window_;
    std::vector<float> frame_;
    std::vector<float> samples_;
    std::vector<float> spectrum_;  // complex output, interleaved
    // The magnitudes of the last steps computed, by step index modulo the
    // size, so playing forward costs one FFT per 1/60 s.
    std::array<Step, 64> steps_;
};

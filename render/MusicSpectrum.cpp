// The music texture's bytes from the mono track (KissFFT for the transform).
#include "render/MusicSpectrum.h"
#include <kiss_fftr.h>
#include <algorithm>
#include <cmath>

namespace {

// Turns a moment of music into two rows of bytes, spectrum then waveform. texelsAt sums the
// magnitudes of 48 consecutive grid steps, which magnitudeAt serves from a 64-slot cache or
// computes by windowing samples and running an FFT. The waveform is read from the track
// afterwards, at the exact moment. Calls on one object must not overlap, since they share the
// cache and the scratch buffers.
constexpr double pi = 3.14159265358979323846;
constexpr float minDecibels = -100.0f;
constexpr float maxDecibels = -30.0f;

// The byte web audio's analyser gives for a magnitude (truncated, clamped).
uint8_t spectrumByte(float magnitude) {
    // The negated test also catches NaN, which clamp would pass on to the integer conversion.
    if (!(magnitude > 0.0f)) return 0;
    float decibels = 20.0f * std::log10(magnitude);
    // For example, -65 dB gives 255 / 70 * 35 = 127.5, stored as 127.
    float scaled = 255.0f / (maxDecibels - minDecibels) * (decibels - minDecibels);
    return uint8_t(std::clamp(scaled, 0.0f, 255.0f));
}

uint8_t waveformByte(float sample) {
    // Silence maps to 128 and -1 to 0; +1 would reach 256, so it is clamped to 255.
    return uint8_t(std::clamp(128.0f * (1.0f + sample), 0.0f, 255.0f));
}

}  // namespace

MusicSpectrum::MusicSpectrum(std::shared_ptr<MonoSamples> track)
    : track_(std::move(track)),
      fft_(kiss_fftr_alloc(musicFftSize, 0, nullptr, nullptr)),
      window_(musicFftSize),
      frame_(musicFftSize),
      samples_(musicFftSize),
      spectrum_(2 * (musicFftSize / 2 + 1)) {
    // Blackman with alpha 0.16, as web audio's analyser.
    for (int n = 0; n < musicFftSize; ++n) {
        double x = 2.0 * pi * n / musicFftSize;
        window_[size_t(n)] = float(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
    }
}

MusicSpectrum::~MusicSpectrum() { kiss_fftr_free(fft_); }

const std::array<float, musicTextureWidth>& MusicSpectrum::magnitudeAt(int64_t step) {
    // The second modulo keeps negative steps, met near the track's start, in range: -1 lands in
    // slot 63. With 64 slots, the 48 steps of one sum never evict each other.
    Step& slot = steps_[size_t(((step % 64) + 64) % 64)];
    if (slot.index == step) return slot.magnitude;
    slot.index = step;
    // The window ends at the step's moment, sample-exact by integer arithmetic.
    const int64_t end = track_->indexAt(double(step), stepsPerSecond);
    track_->read(end - musicFftSize, musicFftSize, samples_.data());
    bool silent = true;
    for (int n = 0; n < musicFftSize; ++n) {
        float sample = samples_[size_t(n)];
        silent = silent && sample == 0.0f;
        frame_[size_t(n)] = sample * window_[size_t(n)];
    }
    if (silent) {
        slot.magnitude.fill(0.0f);
        return slot.magnitude;
    }
    kiss_fftr(static_cast<kiss_fftr_cfg>(fft_), frame_.data(),
              reinterpret_cast<kiss_fft_cpx*>(spectrum_.data()));
    // Only the lowest 512 of the transform's 1,025 bins are kept.
    for (int k = 0; k < musicTextureWidth; ++k) {
        float re = spectrum_[size_t(2 * k)], im = spectrum_[size_t(2 * k + 1)];
        slot.magnitude[size_t(k)] = std::sqrt(re * re + im * im) / musicFftSize;
    }
    return slot.magnitude;
}

void MusicSpectrum::texelsAt(double seconds, double pausedSeconds, MusicTexels& out) {
    const int64_t step = int64_t(std::floor(seconds * stepsPerSecond));
    std::array<float, musicTextureWidth> smoothed{};
    // Oldest first, so the sum runs in one fixed order whatever the caller did
    // before: the same bytes live and exported.
    for (int k = smoothingSteps - 1; k >= 0; --k) {
        // The newest step weighs 0.2, the one before it 0.16, then 0.128.
        const float weight = (1.0f - smoothing) * std::pow(smoothing, float(k));
        const auto& magnitude = magnitudeAt(step - k);
        for (int bin = 0; bin < musicTextureWidth; ++bin)
            smoothed[size_t(bin)] += weight * magnitude[size_t(bin)];
    }
    // A pause of 1/60 s scales by 0.8, just as one more silent step would.
    const float decay = pausedSeconds > 0.0
                            ? float(std::pow(double(smoothing), pausedSeconds * stepsPerSecond))
                            : 1.0f;
    for (int bin = 0; bin < musicTextureWidth; ++bin)
        out[size_t(bin)] = spectrumByte(smoothed[size_t(bin)] * decay);

    const int64_t end = track_->indexAt(seconds, 1.0);
    // Reusing samples_ is fine here because every magnitude has already been computed.
    track_->read(end - musicTextureWidth, musicTextureWidth, samples_.data());
    for (int n = 0; n < musicTextureWidth; ++n) {
        float sample = pausedSeconds > 0.0 ? 0.0f : samples_[size_t(n)];
        out[size_t(musicTextureWidth + n)] = waveformByte(sample);
    }
}

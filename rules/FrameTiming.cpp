// Frame index to beat, frame count and music position. Results that land on
// a whole number up to a few ulps (a sample position, a frame count from
// typed decimals) are taken as that number, so 1.0 - 1e-12 frames of
// rounding never turns into a frame or sample more or less.
#include "rules/FrameTiming.h"
#include <cmath>

namespace {
constexpr double snap = 1e-6;

double exactBeat(const FrameClock& clock, int64_t n) {
    return clock.from + double(n) * (clock.beatsPerMinute / 60.0) / double(clock.fps);
}

// floor, except that a value within snap below a whole number is that number.
int64_t floorSnapped(double value) {
    return int64_t(std::floor(value + snap));
}
}  // namespace

FrameClock frameClockAt(double from, int fps, const BeatRate& rate, int sampleRate) {
    return FrameClock{from, fps, rate.beatsPerMinute, rate.beatOffset, sampleRate};
}

float frameBeat(const FrameClock& clock, int64_t n) {
    return float(exactBeat(clock, n));
}

int64_t frameCount(const FrameClock& clock, double to) {
    const double frames = (to - clock.from) * 60.0 / clock.beatsPerMinute * double(clock.fps);
    if (!(frames > 0.0)) return 0;
    // ceil, except that a value within snap above a whole number is that
    // number; frame 0 lies inside any non-empty range.
    const int64_t count = int64_t(std::ceil(frames - snap));
    return count > 0 ? count : 1;
}

int64_t frameSample(const FrameClock& clock, int64_t n) {
    const double seconds = (exactBeat(clock, n) + clock.beatOffset) * 60.0 / clock.beatsPerMinute;
    return floorSnapped(seconds * double(clock.sampleRate));
}

int64_t audioLength(const FrameClock& clock, int64_t frames) {
    return std::llround(double(frames) * double(clock.sampleRate) / double(clock.fps));
}

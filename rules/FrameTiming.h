// Where every exported frame sits in time. Each value is computed from the
// frame index in double and only then narrowed, so frame n of a long export
// shows exactly the beat frame n of a short one does: nothing accumulates.
#pragma once
#include <cstdint>
#include "rules/BeatClock.h"

// The tempo and offset of the beat clock, the music's sample rate and the
// frame rate: everything that ties a frame index to beats and samples.
struct FrameClock {
    double from;  // beat of frame 0
    int fps;
    double beatsPerMinute;  // the document's tempo (BeatRate)
    double beatOffset;      // the music starts this many beats before beat 0
    int sampleRate;         // of the decoded music, in stereo frames a second
};

// The clock of frames from beat from at fps, counting beats as the player's
// clock does at rate.
FrameClock frameClockAt(double from, int fps, const BeatRate& rate, int sampleRate);

// from + n * (bpm / 60) / fps, in double, then rounded to the float shaders see.
float frameBeat(const FrameClock& clock, int64_t n);

// Frames of the half-open range [from, to). A range that is a whole number
// of frames up to the rounding of typed decimals (4.333333 beats at 130 bpm
// and 30 fps) gives that number, not one more.
int64_t frameCount(const FrameClock& clock, double to);

// The music's stereo frame at frame n's time, rounded down; negative before
// the track starts.
int64_t frameSample(const FrameClock& clock, int64_t n);

// Stereo frames of audio that last as long as frames frames, rounded to the
// nearest. The audio of an export starts at frameSample(clock, 0).
int64_t audioLength(const FrameClock& clock, int64_t frames);

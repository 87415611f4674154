// The built-in production's soundtrack, synthesised from nothing.
//
// A small offline synthesiser: every instrument is a function that renders
// one note straight into a stereo bus, the arrangement below calls them
// beat by beat, and the buses are then put through a ping-pong delay, a
// plate-like reverb and kick side-chaining before the master is normalised
// and written as a 16-bit stereo WAV (lame turns that into the MP3 that is
// compiled into the program).
//
// The beat grid is the player's clock: the first sample is beat -0.5, so
// beat b starts at sample round((b + 0.5) * 60 / 130 * 44100). The
// sections change exactly where the production's events change (beats 16,
// 160, 224, 288, 416 and 512), so the picture and the music cut together.
//
// Usage: synth OUT.wav   (deterministic: the same bytes on every run)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Renders a whole song into one stereo bus per instrument group and writes the mixed result to a
// WAV file. The section functions add notes to a single Song by absolute beat, so sections may
// overlap, and a kick that should make the music pump also lowers the Song's shared gain curve.
// main applies that curve after the last section has run, because a later section can still lower
// it. Then it builds the dry mix and the effect sends, adds echoes to both, runs the reverb from
// the sends, and scales the master once the peak of the whole piece is known.
constexpr int kRate = 44100;
constexpr double kBpm = 130.0;
constexpr double kSamplesPerBeat = kRate * 60.0 / kBpm;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// 545.5 beats after the start (beat 545) is 251.77 s: the timeline's 528
// beats plus a final chord that rings out.
constexpr double kEndBeat = 545.0;

// Works from the absolute beat because a beat is 20353.85 samples, not a whole number: adding up
// rounded beat lengths would drift. Beat -0.5 gives sample 0, beat 0 gives 10177.
long beatSample(double beat) { return std::lround((beat + 0.5) * kSamplesPerBeat); }
double beatsToSeconds(double beats) { return beats * 60.0 / kBpm; }
// Equal temperament around note 69 at 440 Hz: 81 gives 880 and 33 gives 55. Fractions are allowed,
// and the detuning and vibrato below rely on that.
double midiFreq(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Deterministic noise so that the output is identical on every run.
struct Rng {
    uint32_t s;
    // A state of zero would stay zero through every shift and xor, so a zero seed is replaced by
    // 1.
    explicit Rng(uint32_t seed) : s(seed ? seed : 1u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Uses the upper 24 bits divided by 2^24, so the result can be 0 but stays below 1.
    double uni() { return (next() >> 8) * (1.0 / 16777216.0); }  // 0..1
    double bi() { return uni() * 2.0 - 1.0; }                      // -1..1
};

// Two channels of equal length that notes are summed into. Nothing is limited here: the sum may
// exceed 1, and main brings the finished mix into range.
struct Bus {
    std::vector<float> l, r;
    explicit Bus(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
    size_t size() const { return l.size(); }
    void add(long i, double vl, double vr) {
        // Samples outside the bus are dropped, so an instrument can ring past the end of the song
        // without checking. The length of l serves for both sides, since the constructor makes
        // them equal.
        if (i < 0 || i >= static_cast<long>(l.size())) return;
        l[i] += static_cast<float>(vl);
        r[i] += static_cast<float>(vr);
    }
};

// Equal-power pan, -1 left .. 1 right.
void panGains(double pan, double& gl, double& gr) {
    // Maps -1..1 to a quarter circle, so the squares of the two gains add up to 2 at every
    // position. The centre gives 1 and 1, hard left gives 1.414 and 0.
    double a = (pan + 1.0) * 0.25 * kPi;
    gl = std::cos(a) * 1.41421356;
    gr = std::sin(a) * 1.41421356;
}

// Band-limited step correction for saw, square and pulse oscillators.
double polyBlep(double t, double dt) {
    // t is the distance past the jump as a phase and dt the phase step of one sample. Within one
    // sample after the jump the correction climbs from -1 to 0, and within one sample before it
    // from 0 to 1. Elsewhere it is 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// An oscillator whose phase runs from 0 to 1. Every waveform call moves the phase on by one
// sample, so call one waveform once per sample. Because phase is accumulated, the frequency may
// change between calls without a click.
struct Osc {
    double phase;
    explicit Osc(double p = 0.0) : phase(p) {}
    double advance(double freq) {
        double dt = freq / kRate;
        phase += dt;
        if (phase >= 1.0) phase -= std::floor(phase);
        return dt;
    }
    double saw(double freq) {
        double dt = advance(freq);
        // Around the wrap the plain saw jumps from 1 to -1. Subtracting the correction, which is
        // near 1 just before and -1 just after, brings both sides to about 0.
        return 2.0 * phase - 1.0 - polyBlep(phase, dt);
    }
    double pulse(double freq, double duty) {
        double dt = advance(freq);
        double v = phase < duty ? 1.0 : -1.0;
        // The rising edge sits at phase 0, so the correction is added here. The falling edge sits
        // at duty, so below it is subtracted at the phase measured from there, wrapped back into
        // 0..1.
        v += polyBlep(phase, dt);
        double t2 = phase - duty;
        if (t2 < 0.0) t2 += 1.0;
        v -= polyBlep(t2, dt);
        return v;
    }
    double sine(double freq) {
        advance(freq);
        return std::sin(kTwoPi * phase);
    }
    double triangle(double freq) {
        advance(freq);
        // The triangle has no jump, only corners, so it goes without the step correction. It
        // starts at 1 and reaches -1 at half phase.
        return 4.0 * std::fabs(phase - 0.5) - 1.0;
    }
};

// Topology-preserving state variable filter: stable under fast cutoff
// sweeps, which every plucked and acid sound here relies on.
struct Svf {
    // The filter's memory between samples: one instance serves one signal and runs once per
    // sample. A left and right pair therefore needs two filters.
    double ic1 = 0.0, ic2 = 0.0;
    double lp = 0.0, bp = 0.0, hp = 0.0;
    void run(double x, double cutoff, double q) {
        // The tangent below grows without bound towards half the sample rate, so the cutoff stops
        // at 19845 Hz. The lower bound keeps it above zero.
        cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
        double g = std::tan(kPi * cutoff / kRate);
        // k is the damping, so q must not be zero. The band-pass output is not scaled by k and
        // peaks at about q: a q of 2.5 makes it 2.5 times as loud at the cutoff.
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        // All three outputs come from the same step, so after one run a caller can pick whichever
        // response it needs.
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// Attack / decay / sustain / release; `held` is how long the key is down.
double adsr(double t, double held, double a, double d, double s, double r) {
    double level;
    // Time stops at key-up for the first three stages, so the release starts from the level
    // reached by then. A key held 0.1 s with a 0.25 s attack lets go from 0.4, not from the
    // sustain level.
    double tt = std::min(t, held);
    if (tt < a)
        level = tt / a;
    else if (tt < a + d)
        level = 1.0 - (1.0 - s) * (tt - a) / d;
    else
        level = s;
    // The release is a straight line to 0 over r seconds and stays there. An instrument must
    // render at least r beyond held, or its note is cut off while still sounding.
    if (t > held) level *= std::max(0.0, 1.0 - (t - held) / r);
    return level;
}

// ---------------------------------------------------------------- drums

void kick(Bus& bus, double beat, double vel) {
    long start = beatSample(beat);
    int len = static_cast<int>(0.42 * kRate);
    Rng rng(static_cast<uint32_t>(start) | 1u);
    double phase = 0.0;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 46.0 + 130.0 * std::exp(-t * 30.0) + 400.0 * std::exp(-t * 300.0);
        // The pitch falls from 576 Hz towards 46 Hz, so the phase is summed sample by sample.
        // Multiplying the current frequency by t would give the wrong pitch while it moves.
        phase += f / kRate;
        double amp = std::exp(-t * 5.0) * std::min(1.0, t / 0.0015);
        // After 0.42 s the decay is still at about 0.12, which would end in a click. The last 20
        // ms are therefore faded in a straight line.
        double tail = std::min(1.0, (len - i) / (0.02 * kRate));
        double click = rng.bi() * std::exp(-t * 500.0) * 0.25;
        double v = std::tanh(1.8 * (std::sin(kTwoPi * phase) * amp + click)) * vel * tail * 0.7;
        bus.add(start + i, v, v);
    }
}

// Imitates several hands with band-passed noise: the envelope restarts every 8.7 ms, giving bursts
// at 0, 8.7 and 17.4 ms, and from 26 ms a slower decay takes over. Each side draws its own noise
// and has its own centre frequency, which makes the clap wide.
void clap(Bus& bus, double beat, double vel) {
    long start = beatSample(beat);
    int len = static_cast<int>(0.32 * kRate);
    Rng rng(static_cast<uint32_t>(start) * 2654435761u);
    Svf fl, fr;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env;
        if (t < 0.026)
            env = std::exp(-std::fmod(t, 0.0087) * 300.0) * 0.8;
        else
            env = std::exp(-(t - 0.026) * 15.0);
        fl.run(rng.bi(), 1300.0, 1.1);
        fr.run(rng.bi(), 1450.0, 1.1);
        double g = env * vel * 0.75;
        bus.add(start + i, fl.bp * g, fr.bp * g);
    }
}

// `crunch` holds each noise value for several samples, the gritty snare of
// old sound chips.
void snare(Bus& bus, double beat, double vel, int crunch = 1) {
    long start = beatSample(beat);
    int len = static_cast<int>(0.26 * kRate);
    Rng rng(static_cast<uint32_t>(start) * 747796405u + 7u);
    Svf f;
    double held = 0.0;
    double phase = 0.0;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        // With crunch 1 a new value is drawn for each sample. With 6 it is held for six, about
        // 7350 new values a second. crunch must be at least 1, as it is a divisor.
        if (i % crunch == 0) held = rng.bi();
        f.run(held, 1600.0, 0.7);
        phase += (180.0 + 60.0 * std::exp(-t * 40.0)) / kRate;
        double tone = std::sin(kTwoPi * phase) * std::exp(-t * 28.0) * 0.55;
        // Held noise is used raw, because its steps are the wanted sound. Plain noise goes through
        // the high-pass, which leaves the low end to the tone, gliding from 240 to 180 Hz.
        double noise = (crunch > 1 ? held : f.hp) * std::exp(-t * 16.0) * 0.6;
        double v = (tone + noise) * vel;
        bus.add(start + i, v * 0.95, v);
    }
}

// Six detuned square waves plus noise, high-passed: a metallic hi-hat.
void hat(Bus& bus, double beat, double vel, bool open, double pan = 0.25) {
    // These are frequencies in Hz before the factor of 1.8 in the loop, so the lowest square runs
    // at about 370 Hz and the highest at 1440 Hz.
    static const double ratios[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    long start = beatSample(beat);
    double decay = open ? 7.0 : 48.0;
    int len = static_cast<int>((open ? 0.6 : 0.12) * kRate);
    Rng rng(static_cast<uint32_t>(start) * 22695477u + 3u);
    Osc osc[6];
    Svf hp1, hp2;
    double gl, gr;
    panGains(pan, gl, gr);
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double m = 0.0;
        for (int k = 0; k < 6; ++k) m += osc[k].pulse(ratios[k] * 1.8, 0.5);
        double x = m * 0.12 + rng.bi() * 0.8;
        hp1.run(x, 7000.0, 0.7);
        // The second high-pass takes the output of the first, which gives a steeper slope than one
        // filter. Swapping the order of the two calls would feed it the previous sample.
        hp2.run(hp1.hp, 9000.0, 0.9);
        double tail = std::min(1.0, (len - i) / (0.01 * kRate));
        double v = hp2.hp * std::exp(-t * decay) * vel * tail * 0.5;
        bus.add(start + i, v * gl, v * gr);
    }
}

// A long cymbal: each side has its own noise and filter for width, while the four pulses are
// shared and so sit in the middle.
void crash(Bus& bus, double beat, double vel) {
    long start = beatSample(beat);
    int len = static_cast<int>(3.2 * kRate);
    Rng rl(static_cast<uint32_t>(start) + 11u), rr(static_cast<uint32_t>(start) + 977u);
    // Different starting phases keep the four pulses from stepping together at the first sample.
    Osc osc[4] = {Osc(0.1), Osc(0.3), Osc(0.7), Osc(0.9)};
    Svf fl, fr;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double metal = osc[0].pulse(437.0, 0.5) + osc[1].pulse(653.0, 0.5) + osc[2].pulse(1013.0, 0.5) +
                       osc[3].pulse(1466.0, 0.5);
        fl.run(rl.bi() + metal * 0.08, 5000.0, 0.6);
        fr.run(rr.bi() + metal * 0.08, 5200.0, 0.6);
        double env = std::exp(-t * 1.5) * std::min(1.0, t / 0.002) * std::min(1.0, (len - i) / (0.05 * kRate));
        double g = env * vel * 0.35;
        bus.add(start + i, fl.hp * g, fr.hp * g);
    }
}

// Filtered noise sweeping upwards into a section change.
void riser(Bus& bus, double fromBeat, double toBeat, double vel) {
    long a = beatSample(fromBeat), b = beatSample(toBeat);
    Rng rl(static_cast<uint32_t>(a) + 5u), rr(static_cast<uint32_t>(a) + 1234u);
    Svf fl, fr;
    for (long i = a; i < b; ++i) {
        double x = static_cast<double>(i - a) / static_cast<double>(b - a);
        // Exponential, so the sweep rises by equal intervals in equal times: 250 Hz at the start,
        // about 1581 Hz halfway and 10000 Hz at the end.
        double cutoff = 250.0 * std::pow(40.0, x);
        fl.run(rl.bi(), cutoff, 2.5);
        fr.run(rr.bi(), cutoff * 1.05, 2.5);
        // The level grows with the square of the progress and stops dead at its loudest. In this
        // song every riser ends on a beat where section() places a crash and an impact, which
        // cover the cut.
        double g = x * x * vel * 0.45;
        bus.add(i, fl.bp * g, fr.bp * g);
    }
}

// A deep falling boom that marks the first beat of a section.
void impact(Bus& bus, double beat, double vel) {
    long start = beatSample(beat);
    int len = static_cast<int>(1.8 * kRate);
    double phase = 0.0;
    Rng rng(static_cast<uint32_t>(start) + 99u);
    Svf f;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The boom falls from 92 Hz towards 32 Hz, while the low-pass on the noise closes from
        // 3400 Hz to 400 Hz, so the noise is heard mainly at the hit.
        phase += (32.0 + 60.0 * std::exp(-t * 3.0)) / kRate;
        f.run(rng.bi(), 400.0 + 3000.0 * std::exp(-t * 8.0), 0.7);
        double env = std::exp(-t * 2.2) * std::min(1.0, t / 0.003) * std::min(1.0, (len - i) / (0.05 * kRate));
        double v = (std::sin(kTwoPi * phase) * 0.8 + f.lp * 0.5 * std::exp(-t * 4.0)) * env * vel;
        bus.add(start + i, v, v);
    }
}

// ---------------------------------------------------------------- tonal

// Saw plus sub sine through a low-pass whose cutoff snaps open on the note.
void bassNote(Bus& bus, double beat, double beats, int midi, double vel, double cutoff = 500.0,
          double envAmount = 1600.0) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    // The extra 0.03 s is the release time given to adsr below, so the note ends at silence. The
    // two values have to change together; the other held instruments follow the same rule.
    int len = static_cast<int>((held + 0.03) * kRate);
    double f = midiFreq(midi);
    Osc saw, sub;
    Svf flt;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = saw.saw(f) * 0.7 + sub.sine(f) * 0.6;
        // With the defaults the cutoff starts at 2100 Hz and falls to 500 Hz, with about a quarter
        // of the rise left after 0.1 s.
        flt.run(x, cutoff + envAmount * std::exp(-t * 14.0), 1.1);
        double v = flt.lp * adsr(t, held, 0.003, 0.2, 0.8, 0.03) * vel;
        bus.add(start + i, v, v);
    }
}

// A resonant, squelching 303-style line; accents open the filter further.
void acid(Bus& bus, double beat, double beats, int midi, double vel, double cutoff, bool accent) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + 0.02) * kRate);
    double f = midiFreq(midi);
    Osc osc;
    Svf flt;
    // An accent changes three things: the filter opens further, closes more slowly (rate 9 instead
    // of 16) and the note is louder (1.2 instead of 0.9).
    double envAmount = accent ? 3200.0 : 1500.0;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = osc.saw(f);
        flt.run(x, cutoff + envAmount * std::exp(-t * (accent ? 9.0 : 16.0)), 5.5);
        // The tanh comes after the filter because a q of 5.5 makes the resonance peak strongly; it
        // bounds the signal before the envelope and level are applied.
        double v = std::tanh(flt.lp * 1.6) * adsr(t, held, 0.002, 0.1, 0.9, 0.02) * vel * (accent ? 1.2 : 0.9);
        bus.add(start + i, v * 0.95, v);
    }
}

// Triangle bass of the chip-tune section.
void chipBass(Bus& bus, double beat, double beats, int midi, double vel) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + 0.02) * kRate);
    double f = midiFreq(midi);
    Osc osc;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Sixteen volume steps, like the sound chips this imitates.
        double tri = std::round(osc.triangle(f) * 8.0) / 8.0;
        double v = tri * adsr(t, held, 0.002, 0.1, 0.85, 0.02) * vel;
        bus.add(start + i, v, v);
    }
}

// Five detuned saws per note, spread across the stereo field.
void pad(Bus& bus, double beat, double beats, const std::vector<int>& notes, double vel, double cutoff,
         double attack = 0.25, double release = 0.9) {
    // In semitones. Paired by index with the pan positions below, so the sharp copies lie to the
    // right and the flat ones to the left, further out the more they are detuned.
    static const double detune[5] = {0.0, 0.11, -0.11, 0.23, -0.23};
    static const double spread[5] = {0.0, 0.55, -0.55, 0.9, -0.9};
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + release) * kRate);
    for (size_t n = 0; n < notes.size(); ++n) {
        Osc osc[5];
        double freqs[5], gl[5], gr[5];
        for (int k = 0; k < 5; ++k) {
            // Scatters the starting phases so the saws do not jump together at the first sample.
            // The phases are fixed, not random, which keeps the output repeatable.
            osc[k].phase = std::fmod(0.137 * (k + 1) + 0.31 * n, 1.0);
            freqs[k] = midiFreq(notes[n] + detune[k]);
            panGains(spread[k], gl[k], gr[k]);
        }
        // Each chord note has its own filter pair, because the slow cutoff movement below is
        // shifted by the note's index.
        Svf fl, fr;
        for (int i = 0; i < len; ++i) {
            double t = static_cast<double>(i) / kRate;
            double sl = 0.0, sr = 0.0;
            for (int k = 0; k < 5; ++k) {
                double s = osc[k].saw(freqs[k]);
                sl += s * gl[k];
                sr += s * gr[k];
            }
            // The cutoff sways by a quarter either way, about once in 4.8 seconds.
            double c = cutoff * (1.0 + 0.25 * std::sin(t * 1.3 + n));
            fl.run(sl, c, 0.8);
            fr.run(sr, c, 0.8);
            double g = adsr(t, held, attack, 0.5, 0.85, release) * vel * 0.05;
            bus.add(start + i, fl.lp * g, fr.lp * g);
        }
    }
}

// Pulse pluck with a snapping filter: arpeggios.
void pluck(Bus& bus, double beat, double beats, int midi, double vel, double cutoff, double pan) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + 0.25) * kRate);
    double f = midiFreq(midi);
    Osc a, b(0.4);
    Svf flt;
    double gl, gr;
    panGains(pan, gl, gr);
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = a.pulse(f, 0.3) * 0.6 + b.saw(f * 1.004) * 0.4;
        flt.run(x, cutoff + 3500.0 * std::exp(-t * 22.0), 1.4);
        // The steady decay shapes the pluck. adsr has a sustain of 1 here, so it adds just the
        // soft start and the 0.2 s release, which fits in the 0.25 s rendered after key-up.
        double v = flt.lp * std::exp(-t * 7.0) * adsr(t, held, 0.002, 0.05, 1.0, 0.2) * vel;
        bus.add(start + i, v * gl, v * gr);
    }
}

// The main lead: two detuned saws and a sub-octave square, with vibrato
// that fades in on held notes.
void leadNote(Bus& bus, double beat, double beats, int midi, double vel, double cutoff = 3200.0) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + 0.15) * kRate);
    Osc a(0.0), b(0.5), c(0.25);
    Svf fl;
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The vibrato waits 0.18 s and reaches its full 0.18 semitones at 0.48 s. A one-step
        // melody note is held for about 0.21 s and so stays almost straight. Added to the note
        // number, it is the same interval at any pitch.
        double vib = 0.18 * std::min(1.0, std::max(0.0, (t - 0.18) / 0.3)) * std::sin(kTwoPi * 5.5 * t);
        double f = midiFreq(midi + vib);
        double x = a.saw(f * 1.004) * 0.45 + b.saw(f * 0.996) * 0.45 + c.pulse(f * 0.5, 0.5) * 0.25;
        fl.run(x, cutoff + 2500.0 * std::exp(-t * 10.0), 1.2);
        double v = fl.lp * adsr(t, held, 0.006, 0.25, 0.75, 0.12) * vel * 1.25;
        bus.add(start + i, v * 0.97, v);
    }
}

// Pulse-wave lead of the chip-tune section.
void chip(Bus& bus, double beat, double beats, int midi, double vel, double duty, double pan) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + 0.04) * kRate);
    Osc osc;
    double gl, gr;
    panGains(pan, gl, gr);
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double vib = 0.25 * std::min(1.0, std::max(0.0, (t - 0.2) / 0.2)) * std::sin(kTwoPi * 6.0 * t);
        double x = osc.pulse(midiFreq(midi + vib), duty);
        double v = x * adsr(t, held, 0.002, 0.15, 0.7, 0.04) * vel;
        bus.add(start + i, v * gl, v * gr);
    }
}

// The sound-chip chord: one voice cycling through the chord tones very fast.
void chipArp(Bus& bus, double beat, double beats, const std::vector<int>& notes, double vel, double pan) {
    long start = beatSample(beat);
    double held = beatsToSeconds(beats);
    int len = static_cast<int>((held + 0.03) * kRate);
    Osc osc;
    double gl, gr;
    panGains(pan, gl, gr);
    // Twelve steps a beat, 1696 samples or about 38 ms each. A three-note chord therefore comes
    // round about four times a beat.
    int stepLen = static_cast<int>(kSamplesPerBeat / 12.0);
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        // notes must not be empty, since its size is the divisor. The single oscillator keeps its
        // phase across the change of note, so the steps join without extra clicks.
        int note = notes[(i / stepLen) % notes.size()];
        double x = osc.pulse(midiFreq(note), 0.5);
        double v = x * adsr(t, held, 0.002, 0.3, 0.6, 0.03) * vel;
        bus.add(start + i, v * gl, v * gr);
    }
}

// Two-operator FM bell.
void bell(Bus& bus, double beat, int midi, double vel, double pan, double ratio = 3.5) {
    long start = beatSample(beat);
    int len = static_cast<int>(3.0 * kRate);
    double f = midiFreq(midi);
    double pc = 0.0, pm = 0.0;
    double gl, gr;
    panGains(pan, gl, gr);
    for (int i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        pm += f * ratio / kRate;
        // The modulation depth falls from 2.8 to 0.3, so the strike is bright and the ring close
        // to a sine. ratio sets the overtones: the default 3.5 lies off the harmonics, the outro's
        // 2 on them.
        double index = 2.5 * std::exp(-t * 4.0) + 0.3;
        pc += f / kRate;
        double x = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm));
        double env = std::exp(-t * 1.4) * std::min(1.0, t / 0.002) * std::min(1.0, (len - i) / (0.05 * kRate));
        double v = x * env * vel;
        bus.add(start + i, v * gl, v * gr);
    }
}

// ---------------------------------------------------------------- effects

void pingPongDelay(const Bus& in, Bus& out, double beats, double feedback, double wet) {
    // For 0.75 beats this is 15265 samples, about 346 ms.
    long d = std::lround(beats * kSamplesPerBeat);
    std::vector<float> dl(in.size(), 0.0f), dr(in.size(), 0.0f);
    double lpL = 0.0, lpR = 0.0;
    for (long i = 0; i < static_cast<long>(in.size()); ++i) {
        double yl = i >= d ? dl[i - d] : 0.0;
        double yr = i >= d ? dr[i - d] : 0.0;
        lpL += 0.35 * (yl - lpL);
        lpR += 0.35 * (yr - lpR);
        double mono = (in.l[i] + in.r[i]) * 0.5;
        // Only the left line takes the input; the right one is fed from the left. An input at time
        // 0 is heard on the left after one delay, on the right after two, then left again, each
        // crossing being quieter and duller.
        dl[i] = static_cast<float>(mono + lpR * feedback);
        dr[i] = static_cast<float>(lpL * feedback);
        // Adds the echoes alone, so out must get the direct sound separately. in is read and not
        // changed.
        out.add(i, yl * wet, yr * wet);
    }
}

// Eight damped combs and four all-passes per side, tuned apart for width.
class Reverb {
public:
    // room is the feedback of the combs and must stay below 1 for the tail to die away. damp, from
    // 0 to 1, is the share of the previous value kept in the feedback, so higher values darken the
    // tail sooner.
    Reverb(double room, double damp) : room_(room), damp_(damp) {
        static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int alls[4] = {556, 441, 341, 225};
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 8; ++k) comb_[s][k].assign(combs[k] + s * 23, 0.0f);
            for (int k = 0; k < 4; ++k) all_[s][k].assign(alls[k] + s * 23, 0.0f);
        }
    }
    void process(const Bus& in, Bus& out, double wet) {
        for (long i = 0; i < static_cast<long>(in.size()); ++i) {
            // The input is scaled down because eight combs are summed, each able to build a steady
            // signal up about 7 times at a room of 0.86.
            double x = (in.l[i] + in.r[i]) * 0.015;
            double y[2];
            for (int s = 0; s < 2; ++s) {
                double acc = 0.0;
                for (int k = 0; k < 8; ++k) {
                    auto& buf = comb_[s][k];
                    size_t& p = combPos_[s][k];
                    // Each buffer is a ring with one position for both jobs: the value read here
                    // was written one full buffer length ago, and it is overwritten just below.
                    double o = buf[p];
                    store_[s][k] = o * (1.0 - damp_) + store_[s][k] * damp_;
                    buf[p] = static_cast<float>(x + store_[s][k] * room_);
                    if (++p == buf.size()) p = 0;
                    acc += o;
                }
                for (int k = 0; k < 4; ++k) {
                    // The combs run side by side on the same input, but these four run in a chain,
                    // each taking the result of the one before. They blur the echoes in time with
                    // little change of tone.
                    auto& buf = all_[s][k];
                    size_t& p = allPos_[s][k];
                    double o = buf[p];
                    buf[p] = static_cast<float>(acc + o * 0.5);
                    if (++p == buf.size()) p = 0;
                    acc = o - acc;
                }
                y[s] = acc;
            }
            out.add(i, y[0] * wet, y[1] * wet);
        }
    }

private:
    double room_, damp_;
    std::vector<float> comb_[2][8], all_[2][4];
    size_t combPos_[2][8] = {}, allPos_[2][4] = {};
    double store_[2][8] = {};
};

// Gain curve that dips on every kick, so pads and bass breathe with it.
struct Sidechain {
    // One factor per sample, 1 where nothing dips. It is filled in during the arrangement and
    // applied afterwards.
    std::vector<float> gain;
    explicit Sidechain(size_t n) : gain(n, 1.0f) {}
    void duck(double beat, double depth) {
        long s = beatSample(beat);
        long len = std::lround(0.45 * kSamplesPerBeat);
        // The dip lasts 9159 samples, about 208 ms, and is cut at the end of the curve. The start
        // is not checked, so beat must be -0.5 or later.
        for (long i = 0; i < len && s + i < static_cast<long>(gain.size()); ++i) {
            double x = static_cast<double>(i) / len;
            // Drops at once and recovers along a curve: a depth of 0.6 gives 0.4 on the kick and
            // 0.85 halfway through.
            double g = 1.0 - depth * (1.0 - x) * (1.0 - x);
            // Taking the lower value means that overlapping or repeated kicks do not multiply into
            // a deeper dip.
            gain[s + i] = std::min(gain[s + i], static_cast<float>(g));
        }
    }
    // Changes the bus in place, so applying it twice would double the effect. The bus must not be
    // longer than the curve.
    void apply(Bus& bus) const {
        for (size_t i = 0; i < bus.size(); ++i) {
            bus.l[i] *= gain[i];
            bus.r[i] *= gain[i];
        }
    }
};

// ---------------------------------------------------------------- notes

int noteNumber(const std::string& name) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // The name must start with a capital A to G and end in an octave number. "A4" gives 9 + 12 * 5
    // = 69 and "G#5" gives 7 + 1 + 12 * 6 = 80.
    int n = base[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    } else if (name[i] == 'b') {
        --n;
        ++i;
    }
    int octave = std::stoi(name.substr(i));
    return n + 12 * (octave + 1);
}

// beat is absolute and beats is the length. The callers shorten the length a little, so that the
// key is up before the next note starts.
struct Note {
    double beat, beats;
    int midi;
};

// A melody as text, one token per step: a note name, "-" to hold the
// previous note one more step, "." for a rest.
std::vector<Note> parseMelody(const char* text, double startBeat, double stepBeats) {
    std::vector<Note> out;
    const char* p = text;
    int step = 0;
    while (*p) {
        while (*p == ' ' || *p == '|') ++p;
        // Separators after the last token would otherwise lead to an empty token, which noteNumber
        // cannot read.
        if (!*p) break;
        const char* q = p;
        while (*q && *q != ' ' && *q != '|') ++q;
        std::string tok(p, q);
        if (tok == "-") {
            // A hold before the first note has nothing to lengthen and acts as a rest.
            if (!out.empty()) out.back().beats += stepBeats;
        } else if (tok != ".") {
            out.push_back({startBeat + step * stepBeats, stepBeats, noteNumber(tok)});
        }
        // Notes, holds and rests each take a step, bar lines take none. With half-beat steps from
        // beat 80, "E5 - - D5" gives E5 at 80 for 1.5 beats and D5 at 81.5.
        ++step;
        p = q;
    }
    return out;
}

// The root is stored apart from the voicing because the bass lines play it alone, in a lower
// register.
struct Chord {
    int root;                // bass note
    std::vector<int> notes;  // pad voicing
};

// The voicings lie close together so that chords change by small moves: from Am to F a single note
// goes up, from 64 to 65. The arpeggios index these lists, so their order is audible.
const Chord Am{33, {57, 60, 64, 69}};
const Chord F{29, {57, 60, 65, 69}};
const Chord C{36, {55, 60, 64, 67}};
const Chord G{31, {55, 59, 62, 67}};
const Chord E{28, {56, 59, 64, 68}};
const Chord Em7{28, {52, 55, 59, 62}};
const Chord Fmaj7{29, {53, 57, 60, 64}};
const Chord Dm7{26, {50, 53, 57, 60}};
const Chord Cmaj7{36, {48, 52, 55, 59}};
const Chord E7{28, {52, 56, 59, 62}};
const Chord AmAdd9{33, {57, 59, 60, 64, 69}};

// ---------------------------------------------------------------- song

struct Song {
    // One bus per group, so that main can give each its own ducking and effect levels. All of them
    // and the gain curve share the length n.
    size_t n;
    Bus drums, bass, pads, arps, lead, fx, chipBus;
    Sidechain side;
    explicit Song(size_t len)
        : n(len), drums(len), bass(len), pads(len), arps(len), lead(len), fx(len), chipBus(len), side(len) {}

    void fourOnFloor(double from, double to, double vel, double duck) {
        // The end beat is excluded, and the small margin keeps it out despite rounding: 16 to 144
        // puts the last kick on 143. Adjoining ranges therefore do not double a hit.
        for (double b = from; b < to - 1e-9; b += 1.0) {
            kick(drums, b, vel);
            side.duck(b, duck);
        }
    }
    void hats(double from, double to, double vel, bool sixteenths, bool openOffbeats) {
        for (double b = from; b < to - 1e-9; b += 0.25) {
            double pos = b - std::floor(b);
            // The half beat belongs to the off-beat hat, open or closed. The other three
            // sixteenths sound only on request, the one on the beat more softly, as a kick usually
            // falls there.
            if (std::fabs(pos - 0.5) < 1e-6) {
                if (openOffbeats)
                    hat(drums, b, vel * 0.9, true, -0.2);
                else
                    hat(drums, b, vel, false);
            } else if (sixteenths) {
                hat(drums, b, vel * (pos < 1e-6 ? 0.35 : 0.6), false);
            }
        }
    }
    void backbeat(double from, double to, double vel) {
        // Claps on the second and fourth beat of each bar, provided that from is the start of a
        // bar: 32 gives 33, 35 and so on.
        for (double b = from + 1.0; b < to - 1e-9; b += 2.0) clap(drums, b, vel);
    }
    void roll(double from, double to, double vel) {
        // Snare roll speeding up from eighths to sixteenths, growing louder.
        double span = to - from;
        for (double b = from; b < to - 1e-9;) {
            // Progress from 0 to 1 sets both level and spacing. From 12 to 16 it plays 12, 12.5,
            // 13 and 13.5, then every quarter beat from 14 to 15.75, rising from 0.35 to about
            // 0.96 of vel.
            double x = (b - from) / span;
            snare(drums, b, vel * (0.35 + 0.65 * x));
            b += x < 0.5 ? 0.5 : 0.25;
        }
    }
    // Plays one chord per bar. The key is let go 0.05 beats early, but the release of 0.9 s runs
    // on under the next chord, so the pads join without a gap.
    void padChords(double from, const std::vector<Chord>& prog, double barBeats, double vel, double cutoff,
                   double attack = 0.25) {
        for (size_t i = 0; i < prog.size(); ++i)
            pad(pads, from + i * barBeats, barBeats - 0.05, prog[i].notes, vel, cutoff, attack);
    }
    // Rolling bass: three sixteenths after each kick, octave on the third.
    void rollingBass(double from, const std::vector<Chord>& prog, double vel, double cutoff) {
        // s counts sixteenths from the beat. It starts at 1 to leave the beat itself to the kick,
        // and s == 2, the off-beat eighth, is the note raised an octave.
        for (size_t i = 0; i < prog.size(); ++i)
            for (int beat = 0; beat < 4; ++beat)
                for (int s = 1; s < 4; ++s)
                    bassNote(this->bass, from + i * 4 + beat + s * 0.25, 0.2, prog[i].root + (s == 2 ? 12 : 0),
                         vel, cutoff);
    }
    // Off-beat eighths with a held sub underneath.
    void offbeatBass(double from, const std::vector<Chord>& prog, double vel, double cutoff) {
        for (size_t i = 0; i < prog.size(); ++i)
            for (int beat = 0; beat < 4; ++beat) {
                // Two notes per beat: the main one, an octave above the root, on the half beat,
                // and before it, on the quarter, a short one at the root, quieter and darker.
                bassNote(this->bass, from + i * 4 + beat + 0.5, 0.4, prog[i].root + 12, vel, cutoff, 2200.0);
                bassNote(this->bass, from + i * 4 + beat + 0.25, 0.2, prog[i].root, vel * 0.6, cutoff * 0.6);
            }
    }
    void arpeggio(double from, const std::vector<Chord>& prog, double vel, double cutoff, int octave = 12) {
        static const int order[8] = {0, 1, 2, 3, 2, 1, 3, 1};
        for (size_t i = 0; i < prog.size(); ++i) {
            const auto& notes = prog[i].notes;
            for (int s = 0; s < 16; ++s) {
                // The remainder keeps the pattern usable for chords with fewer than four notes.
                int idx = order[s % 8] % static_cast<int>(notes.size());
                // In the second half of the bar the top note jumps one more octave. Over Am, step
                // 3 plays 69 + 12 = 81 and step 11 plays 93.
                int midi = notes[idx] + octave + (s >= 8 && order[s % 8] == 3 ? 12 : 0);
                pluck(arps, from + i * 4 + s * 0.25, 0.2, midi, vel * (s % 4 == 0 ? 1.0 : 0.75), cutoff,
                      (s % 2 ? 0.45 : -0.45));
            }
        }
    }
    // Reads the text in half-beat steps, so a group of eight tokens is a bar of four beats and a
    // theme of eight groups lasts 32 beats.
    void melody(const char* text, double from, double vel, int transpose = 0, double cutoff = 3200.0) {
        for (const Note& note : parseMelody(text, from, 0.5))
            leadNote(this->lead, note.beat, note.beats - 0.04, note.midi + transpose, vel, cutoff);
    }
    void section(double beat) {
        crash(fx, beat, 0.8);
        impact(fx, beat, 0.6);
    }
};

// Each chord lasts four beats, so a four-chord progression repeated 8 times covers 128 beats. The
// sections choose times to fill their range exactly.
std::vector<Chord> repeat(const std::vector<Chord>& prog, int times) {
    std::vector<Chord> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), prog.begin(), prog.end());
    return out;
}

// The themes are 64 steps each, 32 beats, which is why the sections place them 32 beats apart.
const char* kThemeA =
    "E5 - - D5 E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - - C5 D5 - G5 - | E5 - - - D5 - B4 - |"
    "E5 - - D5 E5 - A5 - | C6 - B5 - A5 - F5 - | G5 - E5 - G5 - C6 - | B5 - - - A5 - G5 - |";

const char* kThemeChip =
    "E5 - G5 - C6 - G5 - | D5 - G5 - B5 - G5 - | C5 - E5 - A5 - G5 E5 | F5 - - - A5 - G5 F5 |"
    "E5 - G5 - C6 - D6 - | B5 - - - G5 - D6 - | C6 - B5 - A5 - E5 - | F5 - A5 - G5 - - - |";

const char* kThemeB =
    "C6 - - - A5 - - C6 | D6 - - - B5 - G5 - | C6 - - - B5 - A5 - | E5 - - - A5 - B5 - |"
    "C6 - - - A5 - - C6 | D6 - - - E6 - - D6 | E6 - - - G6 - E6 - | G#5 - - - B5 - D6 - |";

// 0 .. 16: the warning card. A swelling pad and an arpeggio opening up,
// building into the first drop.
void intro(Song& s) {
    // Fills the half beat before beat 0, starting at the first sample of the piece.
    riser(s.fx, -0.5, 0.0, 0.5);
    s.section(0.0);
    kick(s.drums, 0.0, 1.0);
    s.padChords(0.0, {Am, F, C, G}, 4.0, 0.9, 900.0, 1.5);
    for (int bar = 0; bar < 4; ++bar) {
        static const Chord* prog[4] = {&Am, &F, &C, &G};
        for (int st = 0; st < 16; ++st) {
            double b = bar * 4 + st * 0.25;
            const auto& notes = prog[bar]->notes;
            // Over the 16 beats the filter opens from 300 Hz to 6600 Hz, and each bar is a little
            // louder than the last.
            pluck(s.arps, b, 0.2, notes[st % notes.size()] + 12, 0.18 + 0.03 * bar, 300.0 + 400.0 * b,
                  st % 2 ? 0.5 : -0.5);
        }
    }
    for (int k = 0; k < 4; ++k) bassNote(s.bass, k * 4.0, 3.9, std::vector<int>{33, 29, 36, 31}[k], 0.35, 200.0, 300.0);
    riser(s.fx, 8.0, 16.0, 0.8);
    s.roll(12.0, 16.0, 0.6);
}

// 16 .. 160: the bouncing ball. The groove builds up in layers, the lead
// arrives at 80, a breakdown rebuilds tension into 160.
void bolSection(Song& s) {
    std::vector<Chord> prog = {Am, F, C, G};
    s.section(16.0);
    // The kick and its dips stop at 144, where the breakdown starts, although the section runs to
    // 160. The bass, hats, claps and arpeggio end there too.
    s.fourOnFloor(16.0, 144.0, 1.0, 0.6);
    s.rollingBass(16.0, repeat(prog, 8), 0.85, 420.0);
    s.hats(16.0, 48.0, 0.35, false, false);
    s.hats(48.0, 144.0, 0.4, true, true);
    s.backbeat(32.0, 144.0, 0.55);
    s.padChords(16.0, repeat(prog, 2), 4.0, 0.6, 1200.0);
    s.padChords(48.0, repeat(prog, 6), 4.0, 0.8, 2000.0);
    s.arpeggio(48.0, repeat(prog, 6), 0.22, 700.0);
    crash(s.fx, 48.0, 0.6);
    s.section(80.0);
    s.melody(kThemeA, 80.0, 0.32);
    s.melody(kThemeA, 112.0, 0.32);
    // The second pass of the theme is doubled an octave lower at less than half the level, which
    // thickens it without a new melody.
    s.melody(kThemeA, 112.0, 0.14, -12);
    crash(s.fx, 112.0, 0.6);
    // Breakdown: drums out, the theme's opening high and filtered.
    s.padChords(144.0, prog, 4.0, 0.9, 800.0, 1.0);
    s.melody("E5 - - D5 E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - - C5 D5 - G5 - | E5 - - - D5 - B4 - |", 144.0,
             0.22, 12, 1200.0);
    s.hats(152.0, 160.0, 0.3, true, false);
    riser(s.fx, 148.0, 160.0, 0.9);
    s.roll(156.0, 160.0, 0.7);
}

// 160 .. 224: the scroller, a bright sound-chip tune.
void scrollerSection(Song& s) {
    std::vector<Chord> prog = {C, G, Am, F};
    s.section(160.0);
    for (double b = 160.0; b < 224.0; b += 1.0) {
        kick(s.drums, b, 0.85);
        // The chip voices have their own bus, which main does not duck, so in this section the dip
        // is heard mainly in the bass.
        s.side.duck(b, 0.3);
        if (static_cast<int>(b) % 2 == 1) snare(s.drums, b, 0.55, 6);
        hat(s.drums, b + 0.5, 0.3, false);
    }
    for (int bar = 0; bar < 16; ++bar) {
        const Chord& c = prog[bar % 4];
        for (int e = 0; e < 8; ++e)
            chipBass(s.bass, 160.0 + bar * 4 + e * 0.5, 0.45, c.root + 12 + (e % 2 ? 12 : 0), 0.32);
        // Uses the first three chord notes, so every chord in this progression needs at least
        // three.
        std::vector<int> tones = {c.notes[0] + 12, c.notes[1] + 12, c.notes[2] + 12};
        for (int half = 0; half < 2; ++half)
            chipArp(s.chipBus, 160.0 + bar * 4 + half * 2, 1.9, tones, 0.08, -0.35);
    }
    for (const Note& note : parseMelody(kThemeChip, 160.0, 0.5))
        chip(s.chipBus, note.beat, note.beats - 0.05, note.midi, 0.15, 0.25, 0.15);
    for (const Note& note : parseMelody(kThemeChip, 192.0, 0.5)) {
        chip(s.chipBus, note.beat, note.beats - 0.05, note.midi, 0.15, 0.25, 0.15);
        // The echo voice, an octave up and an eighth late.
        chip(s.chipBus, note.beat + 0.5, note.beats - 0.05, note.midi + 12, 0.035, 0.125, -0.5);
    }
    crash(s.fx, 192.0, 0.5);
    riser(s.fx, 216.0, 224.0, 0.6);
}

// 224 .. 288: the starfield, weightless: pads, bells and a soft pulse.
void starsSection(Song& s) {
    std::vector<Chord> prog = {Fmaj7, Em7, Dm7, Cmaj7, Fmaj7, Em7, Dm7, E7};
    s.section(224.0);
    s.padChords(224.0, repeat(prog, 2), 4.0, 1.0, 1500.0, 1.2);
    for (size_t i = 0; i < 16; ++i)
        bassNote(s.bass, 224.0 + i * 4, 3.8, prog[i % 8].root + 12, 0.28, 150.0, 200.0);
    // The fixed seed gives the same bells on every run. Each draw moves the generator on, so
    // adding or removing one changes the bells that follow.
    Rng rng(20240);
    for (double b = 224.0; b < 288.0; b += 0.5) {
        // Tried every half beat, so about 55 in 100 places get a bell. Its note comes from the
        // chord of that bar, two octaves up, and so fits the pads.
        if (rng.uni() < 0.55) {
            const auto& notes = prog[static_cast<int>((b - 224.0) / 4.0) % 8].notes;
            int midi = notes[rng.next() % notes.size()] + 24;
            bell(s.arps, b, midi, 0.12 + rng.uni() * 0.08, rng.bi() * 0.8);
        }
    }
    // A slow melody floating above, and the pulse returning for the climb.
    s.melody("A5 - - - - - - - | G5 - - - - - E5 - | F5 - - - - - - - | E5 - - - - - - - |"
             "A5 - - - - - C6 - | B5 - - - - - G5 - | A5 - - - F5 - - - | G#5 - - - - - - - |",
             256.0, 0.2, 0, 1800.0);
    s.hats(256.0, 288.0, 0.25, true, false);
    // These kicks are placed directly and leave the gain curve alone, so the pads here do not
    // pump.
    for (double b = 272.0; b < 288.0; b += 2.0) kick(s.drums, b, 0.7);
    riser(s.fx, 276.0, 288.0, 1.0);
    s.roll(280.0, 288.0, 0.8);
}

// 288 .. 416: the showpiece, the full band with the second theme.
void fancySection(Song& s) {
    std::vector<Chord> prog = {F, G, Am, Am, F, G, C, E};
    s.section(288.0);
    s.fourOnFloor(288.0, 384.0, 1.05, 0.7);
    // The gap from 384 to 400 is the breakdown: arpeggio, hats and pads go on while kick, bass and
    // claps are out.
    s.fourOnFloor(400.0, 416.0, 1.0, 0.6);
    s.offbeatBass(288.0, repeat(prog, 3), 0.8, 500.0);
    s.hats(288.0, 384.0, 0.45, true, true);
    s.backbeat(288.0, 384.0, 0.65);
    s.padChords(288.0, repeat(prog, 4), 4.0, 0.95, 2600.0);
    s.arpeggio(288.0, repeat(prog, 3), 0.24, 900.0);
    s.melody(kThemeB, 320.0, 0.34);
    s.section(352.0);
    s.melody(kThemeB, 352.0, 0.3);
    // The last pass of the theme plays in three octaves at once; the upper copy is quietest and
    // has a lower filter cutoff, so it adds air rather than a second lead.
    s.melody(kThemeB, 352.0, 0.16, -12);
    s.melody(kThemeB, 352.0, 0.08, 12, 2000.0);
    // Breakdown and last build.
    s.arpeggio(384.0, {F, G, C, E}, 0.2, 500.0);
    s.hats(384.0, 416.0, 0.35, true, false);
    s.arpeggio(400.0, {F, G, C, E}, 0.26, 1200.0);
    s.offbeatBass(400.0, {F, G, C, E}, 0.7, 500.0);
    riser(s.fx, 400.0, 416.0, 1.0);
    s.roll(408.0, 416.0, 0.75);
}

// 416 .. 512: the game of life. The acid line is itself grown by a
// one-dimensional cellular automaton (rule 30), one generation per bar.
void lifeSection(Song& s) {
    s.section(416.0);
    s.fourOnFloor(416.0, 504.0, 1.0, 0.5);
    s.hats(416.0, 504.0, 0.4, true, true);
    s.backbeat(448.0, 504.0, 0.55);
    // Two neighbouring live cells, bits 15 and 16, in the middle of the ring. The first bar
    // therefore plays step 8 from a cell, plus the fixed steps 2, 6, 10 and 14.
    uint32_t cells = 0x00018000u;
    // The notes each neighbourhood plays, per chord, all inside A minor.
    static const int scales[3][8] = {{0, 0, 12, 3, 7, 10, 0, 5},   // over A minor
                                     {0, 0, 12, 2, 7, 9, 0, 5},    // over G
                                     {0, 0, 12, 2, 7, 11, 0, 4}};  // over F
    // Picks the scale row for each bar of the progression below, so the two lists have to stay in
    // step.
    static const int scaleOf[4] = {0, 0, 1, 2};
    std::vector<Chord> prog = {Am, Am, G, F};
    for (int bar = 0; bar < 22; ++bar) {
        double barBeat = 416.0 + bar * 4;
        const Chord& c = prog[bar % 4];
        int root = c.root + 12;
        // The filter base swings from 300 Hz up to 1200 Hz at bar 8 and back to 300 Hz at bar 16.
        double sweep = 300.0 + 900.0 * (0.5 - 0.5 * std::cos(bar * kPi / 8.0));
        for (int st = 0; st < 16; ++st) {
            bool on = (cells >> (st * 2)) & 1u;
            // Each step looks at every second cell. The off-beat eighths sound even when their
            // cell is dead, so the line keeps a pulse however sparse the pattern gets.
            if (!on && st % 4 != 2) continue;
            // Reads the three cells above this step's own as a number from 0 to 7. In the first
            // bar, step 6 sees bits 13 to 15 with just 15 set: that is 4, which plays 7 semitones
            // above the root.
            int neighbourhood = static_cast<int>((cells >> (st * 2 + 1)) & 7u);
            bool accent = neighbourhood == 7 || st % 8 == 2;
            acid(s.bass, barBeat + st * 0.25, 0.2, root + scales[scaleOf[bar % 4]][neighbourhood], 0.45, sweep, accent);
        }
        // Next generation of rule 30 on a 32-cell ring.
        uint32_t next = 0;
        for (int i = 0; i < 32; ++i) {
            // Adding 31 instead of subtracting 1 keeps the index from going negative at cell 0.
            // All reads use the old generation, which is why the new one is gathered in next.
            int l = (cells >> ((i + 31) % 32)) & 1u, m = (cells >> i) & 1u, r = (cells >> ((i + 1) % 32)) & 1u;
            int pattern = (l << 2) | (m << 1) | r;
            // Bit number pattern of 30 is the new state: 30 is 11110 in binary, so patterns 1 to 4
            // give a live cell and 0, 5, 6 and 7 a dead one.
            if ((30 >> pattern) & 1) next |= 1u << i;
        }
        cells = next;
    }
    s.padChords(416.0, repeat(prog, 6), 4.0, 0.5, 700.0, 0.8);
    // Joins after eight bars, at beat 448. A note on every third sixteenth cuts across the groups
    // of four in the drums.
    for (int bar = 8; bar < 22; ++bar) {
        const auto& notes = prog[bar % 4].notes;
        for (int st = 0; st < 16; st += 3)
            pluck(s.arps, 416.0 + bar * 4 + st * 0.25, 0.2, notes[(st / 3) % notes.size()] + 24, 0.13, 1500.0,
                  (st % 2 ? 0.6 : -0.6));
    }
    crash(s.fx, 448.0, 0.5);
    s.section(480.0);
    riser(s.fx, 500.0, 512.0, 0.9);
    s.roll(508.0, 512.0, 0.6);
}

// 512 .. 528 and the tail: the credits. The first theme once more, slowly,
// on bells, settling on a long A minor chord.
void outroSection(Song& s) {
    s.section(512.0);
    s.padChords(512.0, {Am, F, C, G}, 4.0, 0.8, 1200.0, 0.5);
    for (const Note& note :
         parseMelody("E5 - - D5 E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - - C5 D5 - G5 - | E5 - - - D5 - B4 - |",
                     512.0, 0.5))
        bell(s.arps, note.beat, note.midi, 0.2, 0.2, 2.0);
    for (int k = 0; k < 4; ++k) bassNote(s.bass, 512.0 + k * 4, 3.9, std::vector<int>{33, 29, 36, 31}[k] + 12, 0.3, 180.0, 250.0);
    // With its release of 4 s this chord would last beyond the end of the buses at beat 545. The
    // surplus is dropped, and main's closing fade has reached silence by then.
    pad(s.pads, 528.0, 12.0, AmAdd9.notes, 0.9, 1000.0, 0.3, 4.0);
    bassNote(s.bass, 528.0, 12.0, 45, 0.3, 150.0, 200.0);
    bell(s.arps, 528.0, 81, 0.2, -0.3, 2.0);
    impact(s.fx, 528.0, 0.5);
}

// Expects left and right samples alternating, left first. If the file cannot be opened, it prints
// the reason and ends the program with status 1.
void writeWav(const char* path, const std::vector<int16_t>& interleaved) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    // Writes the bytes in the machine's own order. WAV fields are little-endian, so this relies on
    // a little-endian host, as does the block of samples below.
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // This size counts what follows its own field: the 44-byte header less its first 8 bytes, plus
    // the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(kRate);
    // Bytes per second: each frame is two channels of two bytes, the 4 written again as the frame
    // size below.
    u32(kRate * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    std::fwrite(interleaved.data(), 2, interleaved.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.wav\n", argv[0]);
        return 2;
    }
    // 11103023 frames. Every bus and gain curve has this length, which the loops below rely on.
    size_t n = static_cast<size_t>(beatSample(kEndBeat));
    Song s(n);
    intro(s);
    bolSection(s);
    scrollerSection(s);
    starsSection(s);
    fancySection(s);
    lifeSection(s);
    outroSection(s);

    // Pads and arpeggios get the full dip. Drums, lead, effects and chip voices are left alone, so
    // the kick and the tune keep their level.
    s.side.apply(s.pads);
    s.side.apply(s.arps);
    Sidechain light(n);
    // Halves the depth for the bass: where the pads fall to 0.4, it falls to 0.7.
    for (size_t i = 0; i < n; ++i) light.gain[i] = 0.5f + 0.5f * s.side.gain[i];
    light.apply(s.bass);

    Bus mix(n), sends(n), delaySend(n);
    for (size_t i = 0; i < n; ++i) {
        mix.l[i] = s.drums.l[i] + s.bass.l[i] + s.pads.l[i] + s.arps.l[i] + s.lead.l[i] + s.fx.l[i] + s.chipBus.l[i];
        mix.r[i] = s.drums.r[i] + s.bass.r[i] + s.pads.r[i] + s.arps.r[i] + s.lead.r[i] + s.fx.r[i] + s.chipBus.r[i];
        // The amount of each group that goes to the reverb. The bass is left out, which keeps the
        // low end dry, and the drums get only a trace.
        sends.l[i] = s.pads.l[i] * 0.6f + s.arps.l[i] + s.lead.l[i] + s.fx.l[i] * 0.4f + s.drums.l[i] * 0.08f +
                     s.chipBus.l[i] * 0.3f;
        sends.r[i] = s.pads.r[i] * 0.6f + s.arps.r[i] + s.lead.r[i] + s.fx.r[i] * 0.4f + s.drums.r[i] * 0.08f +
                     s.chipBus.r[i] * 0.3f;
        delaySend.l[i] = s.arps.l[i] * 0.7f + s.lead.l[i] + s.chipBus.l[i] * 0.4f;
        delaySend.r[i] = s.arps.r[i] * 0.7f + s.lead.r[i] + s.chipBus.r[i] * 0.4f;
    }
    // The echoes go to the mix to be heard directly, and then to the sends so that they get reverb
    // too. Both calls must therefore come before the reverb runs.
    pingPongDelay(delaySend, mix, 0.75, 0.42, 0.3);
    pingPongDelay(delaySend, sends, 0.75, 0.42, 0.3);
    Reverb reverb(0.86, 0.3);
    reverb.process(sends, mix, 0.9);

    // Master: remove DC and rumble, round off peaks, fade the very end,
    // then normalise to just under full scale.
    double hpL = 0.0, hpR = 0.0, prevL = 0.0, prevR = 0.0;
    // The factor for a first-order high-pass at 25 Hz, about 0.9964.
    double hpCoef = std::exp(-kTwoPi * 25.0 / kRate);
    // Starts just above zero so that the division below also works for a silent mix.
    double peak = 1e-9;
    long fadeStart = beatSample(kEndBeat - 8.0);
    std::vector<double> ml(n), mr(n);
    for (size_t i = 0; i < n; ++i) {
        double xl = mix.l[i], xr = mix.r[i];
        // Passes on changes and forgets the level: for a constant input the difference is 0 and
        // the output shrinks towards 0.
        hpL = hpCoef * (hpL + xl - prevL);
        hpR = hpCoef * (hpR + xr - prevR);
        prevL = xl;
        prevR = xr;
        // Dividing by the same 0.9 leaves quiet samples almost unchanged and holds loud ones below
        // about 1.11.
        double gl = std::tanh(hpL * 0.9) / 0.9, gr = std::tanh(hpR * 0.9) / 0.9;
        // The last 8 beats, about 3.7 s, fade along a square curve, down to a quarter halfway.
        // This comes before the peak is measured, so the peak is that of the faded signal.
        if (static_cast<long>(i) > fadeStart) {
            double x = static_cast<double>(static_cast<long>(i) - fadeStart) / static_cast<double>(n - fadeStart);
            double fade = (1.0 - x) * (1.0 - x);
            gl *= fade;
            gr *= fade;
        }
        ml[i] = gl;
        mr[i] = gr;
        peak = std::max({peak, std::fabs(gl), std::fabs(gr)});
    }
    // The loudest sample lands at 0.85, which is 27852 of 32767. Both channels share the factor,
    // so the stereo balance is kept.
    double norm = 0.85 / peak;
    std::vector<int16_t> out(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<int16_t>(std::lround(std::clamp(ml[i] * norm, -1.0, 1.0) * 32767.0));
        out[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(mr[i] * norm, -1.0, 1.0) * 32767.0));
    }
    writeWav(argv[1], out);
    std::printf("wrote %s: %zu frames (%.2f s), peak before normalising %.3f\n", argv[1], n,
                static_cast<double>(n) / kRate, peak);
    return 0;
}

// The beat view's arithmetic, the ruler's steps, snapping, loops and taps.
#include "rules/BeatView.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

float visibleBeats(float pixelsPerBeat, float width) { return width / pixelsPerBeat; }

// Needs the resolved zoom, since a stored 0 stands for the whole timeline. With 800 pixels at 20
// per beat, 40 beats show, so on a 300-beat timeline firstBeat stays within 0 and 260.
void clampScroll(BeatView& view, float width, float lastBeat) {
    const float visible = visibleBeats(resolvedPixelsPerBeat(view, width, lastBeat), width);
    // The inner max keeps the upper bound from dropping below 0 when the whole timeline is
    // visible; std::clamp is undefined with crossed bounds.
    view.firstBeat = std::clamp(view.firstBeat, 0.0f, std::max(0.0f, lastBeat - visible));
}

// Half-open: a beat exactly on the right edge counts as out of view, so keepInView turns the page
// there.
bool shows(const BeatView& view, float beat, float width, float lastBeat) {
    const float visible = visibleBeats(resolvedPixelsPerBeat(view, width, lastBeat), width);
    return beat >= view.firstBeat && beat < view.firstBeat + visible;
}

}  // namespace

float resolvedPixelsPerBeat(const BeatView& view, float width, float lastBeat) {
    // The floor of 1e-3 keeps an empty timeline from dividing by zero.
    const float whole = width / std::max(lastBeat, 1e-3f);
    if (view.pixelsPerBeat <= 0.0f) return whole;
    // On a short timeline the whole-view scale can exceed maxPixelsPerBeat: 2 beats over 1000
    // pixels need 500. The max then makes both bounds 500 instead of crossing them.
    return std::clamp(view.pixelsPerBeat, whole, std::max(whole, maxPixelsPerBeat));
}

BeatAxis beatAxis(const BeatView& view, float left, float width, float lastBeat) {
    // Clamps a copy, so a view left out of range by a resize or a shorter timeline still draws
    // properly and the caller's view is unchanged.
    BeatView clamped = view;
    clampScroll(clamped, width, lastBeat);
    const float ppb = resolvedPixelsPerBeat(clamped, width, lastBeat);
    return BeatAxis{clamped.firstBeat, clamped.firstBeat + width / ppb, left, width};
}

void zoomAround(BeatView& view, float x, float factor, float width, float lastBeat) {
    const float before = resolvedPixelsPerBeat(view, width, lastBeat);
    // Must be read before the zoom changes. With firstBeat 10 and 20 pixels per beat, x = 100 is
    // over beat 15; doubling the zoom gives firstBeat 15 - 100 / 40 = 12.5.
    const float beatUnder = view.firstBeat + x / before;
    view.pixelsPerBeat = before * factor;
    const float after = resolvedPixelsPerBeat(view, width, lastBeat);
    // Storing the limited zoom keeps factors from piling up beyond a limit, so zooming back
    // responds at once.
    view.pixelsPerBeat = after;
    view.firstBeat = beatUnder - x / after;
    clampScroll(view, width, lastBeat);
}

void scrollBy(BeatView& view, float pixels, float width, float lastBeat, float currentBeat) {
    view.firstBeat += pixels / resolvedPixelsPerBeat(view, width, lastBeat);
    clampScroll(view, width, lastBeat);
    // Tested after clamping, so a scroll absorbed by the timeline's end does not stop the
    // following.
    view.followsPlay = shows(view, currentBeat, width, lastBeat);
}

void fitWhole(BeatView& view) { view = BeatView{}; }

void keepInView(BeatView& view, float currentBeat, float width, float lastBeat) {
    if (!view.followsPlay || shows(view, currentBeat, width, lastBeat)) return;
    const float visible = visibleBeats(resolvedPixelsPerBeat(view, width, lastBeat), width);
    // With 40 beats visible, beat 50 puts the left edge at 46. Near the timeline's end the clamp
    // wins and the beat lands further right.
    view.firstBeat = currentBeat - 0.1f * visible;
    clampScroll(view, width, lastBeat);
}

RulerSteps rulerSteps(float pixelsPerBeat, float minTickPixels, float minLabelPixels) {
    // Fractions of a beat up to one beat, then whole bars doubling: a bar's
    // start is always a tick and a label.
    const auto finest = [&](float minPixels, float finestStep) {
        for (float step = finestStep; step <= 1.0f; step *= 2.0f)
            if (step * pixelsPerBeat >= minPixels) return step;
        // Goes from one beat straight to a bar, skipping two beats. At 20 pixels per beat, a
        // 40-pixel minimum fails at one beat (20) and gives 4 beats (80). The 1e6 bound ends the
        // loop even when pixelsPerBeat is 0.
        float step = beatsPerBar;
        while (step * pixelsPerBeat < minPixels && step < 1e6f) step *= 2.0f;
        return step;
    };
    return RulerSteps{finest(minTickPixels, 1.0f / 16.0f), finest(minLabelPixels, 1.0f / 4.0f)};
}

std::string rulerLabel(float beat) {
    // Counts in quarter beats, 16 to a bar: beat 34.25 is 137, which is bar 9, remainder 9, so
    // "9.3.2".
    const double quarters = std::round(double(beat) * 4.0);
    const long long q = (long long)quarters;
    // Integer division truncates toward zero, so negative counts are rounded down by hand: -1
    // gives bar 0 with remainder 15, not bar 1 with a negative remainder.
    const long long bar = (q >= 0 ? q / 16 : -((-q + 15) / 16)) + 1;
    const long long inBar = q - (bar - 1) * 16;
    const long long beatInBar = inBar / 4 + 1;
    const long long quarter = inBar % 4 + 1;
    char text[64];
    if (inBar == 0)
        std::snprintf(text, sizeof text, "%lld", bar);
    else if (quarter == 1)
        std::snprintf(text, sizeof text, "%lld.%lld", bar, beatInBar);
    else
        std::snprintf(text, sizeof text, "%lld.%lld.%lld", bar, beatInBar, quarter);
    return text;
}

float gridStep(SnapGrid grid) {
    switch (grid) {
        case SnapGrid::Off: return 0.0f;
        case SnapGrid::Sixteenth: return 1.0f / 16.0f;
        case SnapGrid::Eighth: return 1.0f / 8.0f;
        case SnapGrid::Quarter: return 1.0f / 4.0f;
        case SnapGrid::Half: return 0.5f;
        case SnapGrid::Beat: return 1.0f;
        case SnapGrid::Bar: return beatsPerBar;
    }
    return 0.0f;
}

float snapBeat(float beat, SnapGrid grid, const std::vector<float>& anchors, float radiusBeats,
               bool free) {
    if (free) return beat;
    // A pointer, so that an anchor at beat 0 differs from none found. The strict comparison below
    // lets the earlier of two equally near anchors win.
    const float* nearest = nullptr;
    for (const float& anchor : anchors)
        if (std::fabs(anchor - beat) <= radiusBeats &&
            (!nearest || std::fabs(anchor - beat) < std::fabs(*nearest - beat)))
            nearest = &anchor;
    // An anchor in reach beats even a nearer grid line: beat 4.9 with an anchor at 5.2 and radius
    // 0.4 lands on 5.2, not 5.
    if (nearest) return *nearest;
    const float step = gridStep(grid);
    if (step <= 0.0f) return beat;
    return float(std::round(double(beat) / step) * step);
}

LoopStep loopStep(const LoopRange& loop, float previousBeat, float beat) {
    const float length = loop.end - loop.start;
    const bool wasInside = previousBeat >= loop.start && previousBeat < loop.end;
    // The length test also keeps fmod from a zero divisor.
    if (length <= 0.0f || !wasInside || beat < loop.end) return {beat, false};
    // For a loop from 8 to 12, beat 12.5 becomes 8.5. The fmod keeps a pass longer than the loop
    // inside it: 17 becomes 9.
    return {loop.start + std::fmod(beat - loop.end, length), true};
}

float tapTempo(const std::vector<double>& tapSeconds, double maxGapSeconds) {
    const size_t count = tapSeconds.size();
    if (count < 2) return 0.0f;
    // Walks back from the newest tap, so the first tap after a long pause stands alone and yields
    // 0 until another follows.
    size_t first = count - 1;
    while (first > 0 && count - first < 8 && tapSeconds[first] - tapSeconds[first - 1] <= maxGapSeconds)
        --first;
    const size_t taps = count - first;
    const double span = tapSeconds.back() - tapSeconds[first];
    // n taps span n - 1 intervals: taps at 0, 0.5 and 1 second give 60 * 2 / 1 = 120. Taps with
    // equal times have no span and give 0.
    return taps >= 2 && span > 0.0 ? float(60.0 * double(taps - 1) / span) : 0.0f;
}

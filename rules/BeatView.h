// The beat view the timeline and the Sync Tracks window share: which beats a
// lane shows and how wide a beat is, as the user zooms (around the mouse) and
// scrolls, and the arithmetic of the ruler above the lanes, of snapping an
// edit to the beat grid, of a loop range and of tapping a tempo. Kept free of
// the GUI so it is checked as tables; the windows turn a view into a BeatAxis
// for the lane they draw.
//
// Beats are the unit; bars hold 4 beats, bar 1 starting at beat 0.
#pragma once
#include <string>
#include <vector>
#include "rules/BeatAxis.h"

constexpr float beatsPerBar = 4.0f;
// The deepest zoom: a sixteenth of a beat is still 25 pixels wide.
constexpr float maxPixelsPerBeat = 400.0f;

struct BeatView {
    float firstBeat = 0.0f;      // at the lane's left edge
    float pixelsPerBeat = 0.0f;  // 0: the whole timeline, whatever the width
    // Cleared when the user scrolls the current beat out of view, so playing
    // does not pull the view back; set again by fitting the whole timeline or
    // by scrolling the current beat back into view.
    bool followsPlay = true;
};

// The lane's axis: the view's beats over [left, left + width].
BeatAxis beatAxis(const BeatView& view, float left, float width, float lastBeat);
// Pixels per beat of the view at that width (the whole timeline when unset).
float resolvedPixelsPerBeat(const BeatView& view, float width, float lastBeat);

// Scales the zoom by factor, keeping the beat under x (pixels from the lane's
// left) where it is; never wider than the whole timeline nor deeper than
// maxPixelsPerBeat.
void zoomAround(BeatView& view, float x, float factor, float width, float lastBeat);
// Moves the view by pixels (positive: later beats), within the timeline.
void scrollBy(BeatView& view, float pixels, float width, float lastBeat, float currentBeat);
void fitWhole(BeatView& view);
// While the view follows play, a current beat that leaves it turns a page:
// the beat comes back a tenth of the width from the left.
void keepInView(BeatView& view, float currentBeat, float width, float lastBeat);

// The ruler at a zoom: ticks every tickBeats, labels every labelBeats, each
// a power-of-two fraction of a beat or a power-of-two number of bars, chosen
// as the finest that keeps ticks minTickPixels apart and labels
// minLabelPixels apart (so labels never overlap).
struct RulerSteps {
    float tickBeats;
    float labelBeats;
};
RulerSteps rulerSteps(float pixelsPerBeat, float minTickPixels, float minLabelPixels);
// "9" at the start of bar 9, "9.3" on its third beat, "9.3.2" on the second
// sixteenth of that beat (the finest labelled step is a quarter beat).
std::string rulerLabel(float beat);

// The grid an edit snaps to, finest first after Off.
enum class SnapGrid { Off, Sixteenth, Eighth, Quarter, Half, Beat, Bar };
float gridStep(SnapGrid grid);  // in beats; 0 for Off
// Where an edit at beat lands: unchanged when free (Alt held) or the grid is
// off and no anchor is near; else the nearest anchor (another event's edge,
// a key, the current beat) within radiusBeats, else the nearest grid line.
float snapBeat(float beat, SnapGrid grid, const std::vector<float>& anchors, float radiusBeats,
               bool free);

// A loop range [start, end) while playing: a beat that has passed the end
// coming from inside the range goes on from the start by as much as it
// passed it; a beat that was outside (a seek away) plays on.
struct LoopRange {
    float start;
    float end;
};
struct LoopStep {
    float beat;
    bool jumped;
};
LoopStep loopStep(const LoopRange& loop, float previousBeat, float beat);

// Beats per minute from tap times in seconds (oldest first): the mean
// interval of the taps since the last pause longer than maxGapSeconds, over
// at most the last 8 taps; 0 until two taps count.
float tapTempo(const std::vector<double>& tapSeconds, double maxGapSeconds = 2.0);

// The beat axis the "Sync Tracks" window shares with the timeline: a range
// of beats laid over a span of screen pixels, and which keys of a track that
// span shows. Kept free of the GUI so the arithmetic is checked as a table.
//
// A track may hold many more keys than the lane has pixels. Only keys inside
// the visible range are looked at, found by binary search, and of the keys
// that fall within `spacing` pixels of a shown one none is shown: the work
// per row follows the lane's width, not the track's length.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>
#include "document/SyncTrack.h"

struct BeatAxis {
    float firstBeat = 0;  // at left
    float lastBeat = 1;   // at left + width
    float left = 0;
    float width = 1;

    float x(float beat) const { return left + (beat - firstBeat) / (lastBeat - firstBeat) * width; }
    float beat(float x) const { return firstBeat + (x - left) / width * (lastBeat - firstBeat); }
};

// The index of the first key at or after beat (keys.size() when none).
size_t firstKeyFrom(const std::vector<SyncKey>& keys, float beat);

// A point of a track's curve: a pixel column and the value drawn there.
struct CurvePoint {
    float x;
    float value;
};

// The track's curve across the axis's span as a polyline: step's flats and
// linear segments (and the constants before the first key and after the
// last) by their ends alone, smooth and ramp segments sampled every
// sampleStep pixels; so a track of few keys costs a few points and a dense
// one at most a point every sampleStep pixels.
void curvePoints(const SyncTrack& track, const BeatAxis& axis, float sampleStep,
                 std::vector<CurvePoint>& points);

// Calls show(index) in beat order for the keys whose marker, margin pixels
// wide on either side of its beat, reaches into the axis's span; after a
// shown key, the next one shown is the first at least spacing pixels (at
// least one whole pixel column) to its right.
void forEachShownKey(const std::vector<SyncKey>& keys, const BeatAxis& axis, float margin,
                     float spacing, const std::function<void(size_t)>& show);

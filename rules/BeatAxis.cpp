// Keys shown on a beat axis: a binary search from one shown key to the next,
// so a stretch of a thousand keys under one marker costs one search.
#include "rules/BeatAxis.h"
#include <algorithm>
#include <cmath>
#include <limits>

size_t firstKeyFrom(const std::vector<SyncKey>& keys, float beat) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), beat,
                                     [](const SyncKey& key, float b) { return key.beat < b; });
    return size_t(at - keys.begin());
}

void forEachShownKey(const std::vector<SyncKey>& keys, const BeatAxis& axis, float margin,
                     float spacing, const std::function<void(size_t)>& show) {
    if (!(axis.width > 0) || !(axis.lastBeat > axis.firstBeat)) return;
    const float right = axis.left + axis.width + margin;
    size_t i = firstKeyFrom(keys, axis.beat(axis.left - margin));
    while (i < keys.size()) {
        const float x = axis.x(keys[i].beat);
        if (x > right) return;
        show(i);
        const size_t next =
            firstKeyFrom(keys, axis.beat(std::floor(x) + std::max(1.0f, std::ceil(spacing))));
        i = std::max(next, i + 1);
    }
}

namespace {

// Where the piece of the curve holding beat ends, and whether it is straight
// up to there (then its value just before that end is *endValue).
bool straightPiece(const SyncTrack& track, float beat, float* end, float* endValue) {
    const std::vector<SyncKey>& keys = track.keys();
    const size_t segment = track.segmentAt(beat);
    if (keys.empty() || segment + 1 == keys.size()) {
        *end = std::numeric_limits<float>::infinity();
        *endValue = track.valueAt(beat);
        return true;
    }
    if (segment == SyncTrack::noKey) {
        *end = keys[0].beat;
        *endValue = keys[0].value;
        return true;
    }
    const SyncKey& key = keys[segment];
    *end = keys[segment + 1].beat;
    *endValue = key.interpolation == Interpolation::step ? key.value : keys[segment + 1].value;
    return key.interpolation == Interpolation::step || key.interpolation == Interpolation::linear;
}

}  // namespace

void curvePoints(const SyncTrack& track, const BeatAxis& axis, float sampleStep,
                 std::vector<CurvePoint>& points) {
    points.clear();
    const float right = axis.left + axis.width;
    float x = axis.left;
    while (x <= right) {
        const float beat = axis.beat(x);
        points.push_back(CurvePoint{x, track.valueAt(beat)});
        float end = 0, endValue = 0;
        if (straightPiece(track, beat, &end, &endValue)) {
            const float endX = std::min(axis.x(end), right);
            if (endX > x + sampleStep) {
                points.push_back(CurvePoint{endX, endValue});
                if (endX == right) return;
                // The next key's value, so a step rises straight up.
                points.push_back(CurvePoint{endX, track.valueAt(end)});
                x = endX + sampleStep;
                continue;
            }
        }
        x += sampleStep;
    }
}

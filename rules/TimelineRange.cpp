// Range normalisation, truncation and the arithmetic of a drag.
#include "rules/TimelineRange.h"
#include <algorithm>
#include <cmath>
#include <utility>

void normaliseRange(float values[2], float maxValue) {
    if (values[0] > values[1]) std::swap(values[0], values[1]);
    if (values[1] > maxValue) {
        values[0] -= values[1] - maxValue;
        values[1] = maxValue;
    }
    if (values[0] < 0.0f) {
        values[1] -= values[0];
        values[0] = 0.0f;
    }
}

// std::trunc rather than a cast to int: a document may hold beats far beyond
// the range of int, where the cast is undefined.
float truncateToWholeBeat(float value) { return std::trunc(value); }

float snapToStep(float value, float step) {
    return step > 0.0f ? std::round(value / step) * step : value;
}

namespace {

// The other end is left alone: clamping the dragged one, rather than
// normalising the range, keeps a start dragged below 0 or past the end from
// pushing the end along (and the same for an end dragged past the scale). A
// range shorter than a step (only a file can hold one) keeps its ends from
// crossing: its start never moves right, its end never left.
float draggedEnd(const float from[2], RangeGrip grip, float moved, float step, float maxValue) {
    const float least = std::max(step, 0.0f);
    if (grip == RangeGrip::Start) {
        const float latest = std::max(from[0], from[1] - least);
        return std::max(std::min(snapToStep(from[0] + moved, step), latest), 0.0f);
    }
    const float earliest = std::min(from[1], from[0] + least);
    return std::min(std::max(snapToStep(from[1] + moved, step), earliest), maxValue);
}

}  // namespace

void draggedRange(const RangeDrag& drag, float mouseX, float pixelsPerValue, float maxValue,
                  float out[2]) {
    float from[2] = {drag.from[0], drag.from[1]};
    normaliseRange(from, maxValue);
    out[0] = from[0];
    out[1] = from[1];
    if (!(pixelsPerValue > 0.0f)) return;
    const float moved = (mouseX - drag.mouseX) / pixelsPerValue;
    if (drag.grip == RangeGrip::Whole) {
        const float shift = snapToStep(from[0] + moved, drag.step) - from[0];
        out[0] += shift;
        out[1] += shift;
        normaliseRange(out, maxValue);
    } else {
        const int end = drag.grip == RangeGrip::Start ? 0 : 1;
        out[end] = draggedEnd(from, drag.grip, moved, drag.step, maxValue);
    }
}

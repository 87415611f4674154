// Range normalisation and truncation of the timeline.
#include "editor/TimelineRange.h"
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

// The spacing rule of the scale ribbon's labels.
#include "editor/TimelineLabels.h"
#include <algorithm>
#include <cmath>

int beatLabelStride(float interval, float widestLabel, float gap, int gridLines) {
    const int all = std::max(gridLines, 1);
    if (!(interval > 0.0f)) return all;
    const float needed = std::ceil((widestLabel + gap) / interval);
    if (!(needed < float(all))) return all;
    return std::max(1, int(needed));
}

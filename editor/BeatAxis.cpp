// Keys shown on a beat axis: a binary search from one shown key to the next,
// so a stretch of a thousand keys under one marker costs one search.
#include "editor/BeatAxis.h"
#include <algorithm>
#include <cmath>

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

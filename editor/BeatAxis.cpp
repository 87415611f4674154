// Keys shown on a beat axis: binary searches from one shown pixel column to
// the next, so a column holding a thousand keys costs one search.
#include "editor/BeatAxis.h"
#include <algorithm>
#include <cmath>

size_t firstKeyFrom(const std::vector<SyncKey>& keys, float beat) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), beat,
                                     [](const SyncKey& key, float b) { return key.beat < b; });
    return size_t(at - keys.begin());
}

void forEachShownKey(const std::vector<SyncKey>& keys, const BeatAxis& axis, float margin,
                     const std::function<void(size_t)>& show) {
    if (!(axis.width > 0) || !(axis.lastBeat > axis.firstBeat)) return;
    const float right = axis.left + axis.width + margin;
    size_t i = firstKeyFrom(keys, axis.beat(axis.left - margin));
    while (i < keys.size()) {
        const float x = axis.x(keys[i].beat);
        if (x > right) return;
        show(i);
        // The next key worth showing starts the next pixel column.
        const size_t next = firstKeyFrom(keys, axis.beat(std::floor(x) + 1.0f));
        i = std::max(next, i + 1);
    }
}

// What one frame's walk over the effect graph did, as counts: the result
// rules/FrameWalk.h produces and the renderer (render/Render.h) returns.
#pragma once
#include <cstddef>

// What one frame did: effects drawn (at most once each), effects drawn into
// their own outputs, and whether the stop check cut it short.
struct FrameCounts {
    size_t rendered = 0;
    size_t outputs = 0;
    bool stopped = false;
};

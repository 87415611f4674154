// The screen size in pixels, set from the desktop at start-up. Kept apart from
// the rest of the process state so the document model can size buffers
// without seeing SDL.
#pragma once
#include <cstdint>

struct ScreenSize {
    int32_t width;
    int32_t height;
};

extern ScreenSize* screenSize;

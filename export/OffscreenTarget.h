// The render target of an export: a framebuffer object of the export's
// size with an RGBA8 colour buffer and a depth/stencil buffer like the
// window's, so the picture never depends on the size of any screen.
#pragma once
#include <cstdint>

struct OffscreenTarget {
    uint32_t framebuffer = 0;
    uint32_t colour = 0;
    uint32_t depthStencil = 0;
    int width = 0;
    int height = 0;
};

// Creates the target and leaves it bound for drawing and reading; false
// (with nothing left behind) when the driver cannot make one that size.
bool createOffscreenTarget(OffscreenTarget& target, int width, int height);
void destroyOffscreenTarget(OffscreenTarget& target);

// Binds the target and sets the viewport to all of it.
void bindOffscreenTarget(const OffscreenTarget& target);

// Reads the whole target, rows bottom first, width * 4 bytes each.
void readOffscreenTarget(const OffscreenTarget& target, uint8_t* rgba);

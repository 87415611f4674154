// The GL objects of one effect: its quad (render/EffectDraw.h) and its
// output target (render/EffectTarget.h).
#pragma once
#include <cstddef>
#include <cstdint>

// An effect's full-window quad and its output target: a framebuffer object
// whose colour attachment is the output texture, at the size frames are
// drawn at, zero-filled when made. An effect that reads its own output (a
// feedback effect, or one that lists itself as an input) has a second
// texture: it draws into spareTexture while outputTexture holds the frame
// before, and the two swap once it has drawn. charged is what the textures
// hold against the document memory budget.
struct EffectGl {
    uint32_t quadBuffer = 0;
    uint32_t quadVertexArray = 0;
    // The "vp" location the quad's vertex array feeds; the quad is set up
    // again when a rebuild has moved the program's.
    int32_t quadVpLocation = -1;
    uint32_t framebuffer = 0;
    uint32_t outputTexture = 0;
    uint32_t spareTexture = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t charged = 0;
};

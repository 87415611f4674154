// The warm-up pass: the prepare walk under a one-pixel scissor, at a tiny
// frame size. Filling the screen once per effect, and making screen-sized
// outputs (fresh memory is slow to touch here), cost more than making the
// code. Neither the scissor nor a texture's size is part of what llvmpipe
// compiles for, only whether each side is a power of two, so the tiny size
// keeps that of the real one.
#include "render/Warmup.h"
#include <GL/glew.h>
#include "document/Demo.h"
#include "render/DocumentGl.h"

namespace {
int32_t warmSide(int32_t side) {
    const bool powerOfTwo = side > 0 && (side & (side - 1)) == 0;
    return powerOfTwo ? 1 : 3;
}
}  // namespace

FrameCounts warmPrograms(DocumentGl& gl, const FrameInputs& inputs, const RenderTarget& target) {
    if (!gl.demo()) return FrameCounts{};
    // Programs no effect uses are built too, so every compile log is printed
    // as the document starts.
    for (const ShaderProgram* shader : gl.demo()->shaders)
        if (shader) gl.program(*shader);
    FrameInputs tiny = inputs;
    tiny.width = warmSide(target.width);
    tiny.height = warmSide(target.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    const FrameCounts counts = preparePass(gl, tiny, target);
    glDisable(GL_SCISSOR_TEST);
    // What the pass captured is a few pixels of a frame; made again,
    // zero-filled and at the frame's size, at first use.
    for (const Effect* effect : gl.demo()->effects)
        if (effect) gl.forget(*effect);
    return counts;
}

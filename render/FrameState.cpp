// The frame function: clear, count, render.
#include "render/FrameState.h"
#include <GL/glew.h>
#include "document/Demo.h"
#include "render/DocumentGl.h"

void clearTarget(const RenderTarget& target, const Colour& colour) {
    // The binding and viewport outlast this call: an effect drawn straight onto the target relies
    // on both.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

FrameCounts drawFrame(DocumentGl& gl, FrameState& frame) {
    FrameInputs& inputs = frame.inputs;
    inputs.width = frame.target.width;
    inputs.height = frame.target.height;
    const Demo* demo = gl.demo();
    // Counted before rendering so that this frame's uniforms see the new number; without a
    // document the counter gets a null event.
    inputs.frame = frame.counter.advance(demo ? demo->eventAt(inputs.beat) : nullptr, inputs.beat);
    const Colour& clear = frame.clearColour;
    // An effect's output is not bound yet, so only the colour is set here, and the glClear in
    // drawEffect uses it.
    if (frame.target.intoEffectOutput)
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    else
        clearTarget(frame.target, clear);
    return renderCurrentEvent(gl, inputs, frame.target);
}

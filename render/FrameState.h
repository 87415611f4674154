// One frame as data, and the one function that draws it. The player and the
// export each keep a FrameState, set its values once per frame (the beat,
// the sound level, the target and its size, the clear colour, the ShaderToy
// time values, the date and the mouse) and hand it to drawFrame, which
// clears the target, counts the frame for ShaderToy's iFrame and renders the
// effect the document plays at the beat. While the editor's Viewport shows,
// the player draws its frame into the played effect's output, which the
// Viewport shows, instead of the window.
#pragma once
#include <array>
#include "render/Render.h"
#include "rules/ShaderToyInputs.h"

class DocumentGl;

using Colour = std::array<float, 4>;

struct FrameState {
    // The beat, the sound level, the ShaderToy values and the stop check;
    // drawFrame sets the size from the target and the frame from counter.
    FrameInputs inputs;
    RenderTarget target;
    // What the target is cleared to before the played effect draws.
    Colour clearColour{0.0f, 0.0f, 0.0f, 1.0f};
    // iFrame of the playing event, advanced by every frame drawn.
    EventFrameCounter counter;
};

// Clears the target to the clear colour (a target that is an effect's
// output is cleared by the effect's own draw), counts the frame and draws
// the effect of the event at the beat onto the target at its size.
FrameCounts drawFrame(DocumentGl& gl, FrameState& frame);

// Binds the target, sets the viewport to its size and clears it to colour.
void clearTarget(const RenderTarget& target, const Colour& colour);

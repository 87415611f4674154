// Warming a document's programs before its effects first play. Mesa
// generates an effect's machine code at its first draw, for the state it is
// drawn with (target format, the kind of textures bound), so without
// warming, each event's first frame would stall while its code is made.
#pragma once
#include "render/Render.h"

// Builds every program of gl's document, then draws every effect once into
// target, as a frame of the target's size draws it (the same kind of target
// and inputs, so the same code is made), but at a few pixels; then drops the
// effects' outputs, so every output starts zero-filled when the frames
// begin, as after a Load. Images the effects read reach GL here too.
FrameCounts warmPrograms(DocumentGl& gl, const FrameInputs& inputs, const RenderTarget& target);

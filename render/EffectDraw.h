// The quad of one effect, in a create/destroy pair that acts only on names
// that are not 0, and the single draw of an effect with its inputs bound into
// whatever framebuffer is bound. The order of effects in a frame and where
// each draws is Render.cpp's business; the output targets are
// render/EffectTarget.h's; who owns the objects is render/DocumentGl.h's.
#pragma once
#include <cstdint>

class DocumentGl;
struct Effect;
struct EffectGl;
struct FrameInputs;
struct ProgramGl;

// The effect's full-window quad (vertex array and buffer) fed from the
// program's "vp"; made again in place when called again. drawEffect calls it
// itself when the quad is missing or the program's "vp" has moved.
void setupQuad(EffectGl& gl, const ProgramGl& program);
void destroyQuad(EffectGl& gl);

// Clears the bound framebuffer and draws the effect alone: its inputs'
// outputs as they are now, on units from 0 (own output when feedback,
// textureInputs, effectInputs), all unbound afterwards. An effect without a
// linked program only clears.
void drawEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs);

// True when drawing the effect runs its program; false when it only clears
// (no shader, or a program that never linked), and then its inputs are not
// drawn either.
bool drawsWithProgram(DocumentGl& gl, const Effect& effect);

// The GL objects of one effect, each kind in a create/destroy pair that acts
// only on names that are not 0, and the single draw of an effect with its
// inputs bound. The order of effects in a frame is Render.cpp's business;
// who owns the objects is render/DocumentGl.h's.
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

// The effect's output, a zero-filled read-back block and a texture of width
// x height, reserved against the document memory budget. Kept when it
// already has that size, made again otherwise. False (nothing made, one line
// per run) when the budget or the allocator refuses it.
bool allocateOutput(EffectGl& gl, int32_t width, int32_t height);
void destroyOutput(EffectGl& gl);

// Draws the effect alone: its inputs' outputs as they are now, on units from
// 0 (own output when feedback, textureInputs, effectInputs), all unbound
// afterwards. An effect without a linked program only clears.
void drawEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs);

// True when drawing the effect runs its program; false when it only clears
// (no shader, or a program that never linked), and then its inputs are not
// drawn either.
bool drawsWithProgram(DocumentGl& gl, const Effect& effect);

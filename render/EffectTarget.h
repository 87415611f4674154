// An effect's output as a render target: a framebuffer object whose colour
// attachment is the effect's output texture, so an effect another one reads
// is drawn straight into the texture its reader samples and nothing travels
// through CPU memory. An effect that reads its own output has two textures
// and swaps them each frame: it samples the frame before while it writes the
// new one, never the texture it is writing. Create/destroy pair acting only on
// names that are not 0; the textures are charged to the document memory
// budget passed in, the same one for a pair.
#pragma once
#include <cstdint>

struct Effect;
struct EffectGl;
class MemoryBudget;

// True for an effect that samples its own output: feedback, or itself listed
// among its effect inputs (a file may hold that).
bool readsOwnOutput(const Effect& effect);

// Makes the effect's output of width x height (two textures when
// twoTextures), zero-filled. Kept when it already has that size and kind,
// made again otherwise. False (nothing made, one line per run) when the
// budget, the driver's largest texture or the driver's framebuffer support
// refuses it.
bool allocateOutput(EffectGl& gl, MemoryBudget& budget, bool twoTextures, int32_t width,
                    int32_t height);
void destroyOutput(EffectGl& gl, MemoryBudget& budget);

// Binds the output for drawing, the viewport all of it; an effect with two
// textures draws into its spare one.
void bindOutputForDrawing(EffectGl& gl);
// After the draw: the frame just drawn becomes the output.
void finishOutput(EffectGl& gl);
// Copies the output, as drawn, into framebuffer (0: the window's back
// buffer) at the same size, and leaves framebuffer bound.
void copyOutputTo(const EffectGl& gl, uint32_t framebuffer);

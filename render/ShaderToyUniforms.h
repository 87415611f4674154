// ShaderToy's inputs for the programs that declare them: setting them at
// each draw (their locations are found with the engine's other inputs, see
// document/EngineInputs.h), and choosing what an image input binds for a
// program. Programs that declare none of
// them see no change.
//
// Channel N is texture unit N, filled in the usual unit order (own output
// when feedback, image inputs, effect outputs). Effect outputs already have
// ShaderToy's layout (rgba, y up) and are bound as they are; an image input
// on a unit that the program samples as an iChannel is bound as the copy
// that render/ShaderToyImages.h makes.
#pragma once
#include <cstdint>

struct FrameInputs;
struct ProgramGl;
class ShaderToyImages;

// Sets every ShaderToy input the program uses, with ShaderToy's types: iResolution
// (z = 1), iTime and iChannelTime[] in music seconds, iTimeDelta, iFrameRate,
// iFrame, iMouse, iDate, iSampleRate, iChannelResolution[] (the size of what
// units 0 to 3 hold now, z = 1 for a texture with an image) and iChannelN
// (unit N). Call it with the inputs already bound.
void setShaderToyUniforms(const ProgramGl& program, const FrameInputs& inputs);

// The texture to bind on unit for the image input texture of program: the
// ShaderToy-layout copy when the program samples that unit as an iChannel,
// else texture.
uint32_t imageForProgram(const ProgramGl& program, unsigned unit, uint32_t texture,
                         ShaderToyImages& copies);

// Effect: construction from values and destruction. The GL side (quad,
// output, drawing, capture) lives in render/EffectDraw.cpp.
#include "document/Effect.h"
#include <utility>
#include "document/Buffer.h"

Effect::Effect(std::string effectName, ShaderProgram* effectShader, uint32_t texture,
               Effect* inputEffect, bool takesFeedback)
    : shader(effectShader), name(std::move(effectName)), feedback(takesFeedback) {
    if (texture != 0) textureInputs.push_back(texture);
    if (inputEffect) effectInputs.push_back(inputEffect);
}

// Leaves the effects it refers to, its shader and its GL objects alone; the
// renderer's destroyOutput and destroyQuad release those.
Effect::~Effect() { delete readback; }

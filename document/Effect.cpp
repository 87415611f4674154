// Effect: construction from values.
#include "document/Effect.h"
#include <utility>

Effect::Effect(std::string effectName, ShaderProgram* effectShader, Texture* texture,
               Effect* inputEffect, bool takesFeedback)
    : shader(effectShader), name(std::move(effectName)), feedback(takesFeedback) {
    // Both lists are already default-constructed empty when this body runs, so a null argument
    // leaves its list empty instead of storing a null entry.
    if (texture) textureInputs.push_back(TextureInput::of(texture));
    if (inputEffect) effectInputs.push_back(inputEffect);
}

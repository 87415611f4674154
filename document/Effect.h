// One render pass: a shader program drawn over a full-window quad, fed by
// image textures, the outputs of other effects and optionally its own
// previous output. Plain data: the GL objects of an effect (quad, output)
// belong to the render-side owner of its document (render/DocumentGl.h).
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include "document/TextureInput.h"

struct ShaderProgram;
struct Texture;

struct Effect {
    std::list<TextureInput> textureInputs;
    std::list<Effect*> effectInputs;
    ShaderProgram* shader;
    std::string name;
    bool feedback;

    // texture and inputEffect may be none; each is the first entry of its
    // input list otherwise.
    Effect(std::string name, ShaderProgram* shader, Texture* texture, Effect* inputEffect,
           bool feedback);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    virtual ~Effect() = default;
};

// One render pass: a shader program drawn over a full-window quad, fed by
// image textures (by GL name), the outputs of other effects and optionally its
// own previous output. This is the document half; the GL half (quad, output,
// drawing, capture) is render/EffectDraw and render/Render.h, which makes the
// quad at the first draw, so building an effect needs no GL context.
#pragma once
#include <cstdint>
#include <cstdio>
#include <list>
#include <string>

struct Buffer;
struct ShaderProgram;
class DocumentKeys;

// Not an IWritable: its record refers to other effects and to its shader by
// key, so it is written only with the keys of the document it belongs to.
struct Effect {
    std::list<uint32_t> textureInputs;
    std::list<Effect*> effectInputs;
    ShaderProgram* shader;
    std::string name;
    bool feedback;
    // Run-time state, never written.
    uint32_t quadBufferId = 0;
    uint32_t quadVertexArrayId = 0;
    Buffer* readback = nullptr;
    uint32_t outputTexture = 0;
    // The "vp" location the quad's vertex array feeds; the renderer points the
    // quad at the shader's current one when a rebuild has moved it.
    int32_t quadVpLocation = -1;

    Effect(std::string name, ShaderProgram* shader, uint32_t texture, Effect* inputEffect,
           bool feedback);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    virtual ~Effect();

    // Appends the effect record; references not numbered by keys are written as 0.
    void write(FILE* file, const DocumentKeys& keys) const;
};

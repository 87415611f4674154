// One render pass: a shader program drawn over a full-window quad, fed by
// image textures (by GL name), the outputs of other effects and optionally its
// own previous output. The GL work of an effect lives in render/EffectDraw.cpp.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include "document/Writable.h"

struct Buffer;
struct ShaderProgram;

struct Effect : IWritable {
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
    // Set while the effect is on the current render path, so a cycle in
    // effectInputs (which a file may hold) is not descended into.
    bool onRenderPath = false;
    // The "vp" location the quad's vertex array feeds; render points the quad
    // at the shader's current one when a rebuild has moved it.
    int32_t quadVpLocation = -1;

    Effect(std::string name, ShaderProgram* shader, uint32_t texture, Effect* inputEffect,
           bool feedback);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    virtual ~Effect();

    void write(FILE* file) override;

    void setupQuad();
    void allocateOutput();
    void drawQuad();
    void render();
    void capture();
};

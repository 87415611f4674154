// The GL work of one effect: its full-window quad, its output (a CPU
// read-back block and a texture of the target size), drawing it with all its
// inputs, and copying the back buffer into its output. There are no
// off-screen targets: every effect draws into the back buffer, and an input
// effect's frame travels through CPU memory into its output texture before
// its parent draws.
//
// Texture units per draw, from 0: the own previous output when feedback is
// set, then textureInputs, then the outputs of effectInputs, all in list
// order; everything bound is unbound again after the draw. A none entry in
// effectInputs keeps its unit, bound to 0, and so does an input whose output
// was refused by the memory budget. An image on a unit that a ShaderToy
// program samples as an iChannel is bound in ShaderToy's layout
// (render/ShaderToyUniforms.h).
//
// An effect without a shader, or whose program never linked, clears and draws
// nothing (its captured output is the clear colour): binding a program that
// did not link would leave the previous effect's program drawing. The quad
// follows its shader's "vp" location, so an effect given a program before
// that program first linked draws once the program is rebuilt.
#include "render/EffectDraw.h"
#include <GL/glew.h>
#include <cstdio>
#include "document/Buffer.h"
#include "document/Effect.h"
#include "document/MemoryBudget.h"
#include "document/ShaderProgram.h"
#include "render/GlTexture.h"
#include "render/Render.h"
#include "render/ShaderToyUniforms.h"

namespace {

// Two triangles covering the clip square, z = 0.
const float quadVertices[18] = {
    -1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  0.0f,
    1.0f,  1.0f,  0.0f, 1.0f,  -1.0f, 0.0f, -1.0f, -1.0f, 0.0f,
};

// One line per run, however many outputs are refused after the first.
void reportRefusedOutput(int32_t width, int32_t height, const char* why) {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::printf("Not making effect outputs of %d x %d: %s; inputs without an output bind nothing\n",
                int(width), int(height), why);
}

void drawQuad(const Effect& effect) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(effect.quadVertexArrayId);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void bindUnit(unsigned unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void setUniforms(const ShaderProgram& program, const FrameInputs& inputs) {
    if (program.beatLocation != -1) glUniform1f(program.beatLocation, inputs.beat);
    if (program.soundLocation != -1) glUniform1i(program.soundLocation, inputs.sound);
    for (int n = 0; n < 16; ++n)
        if (program.texLocations[n] != -1) glUniform1i(program.texLocations[n], n);
    if (program.resolutionLocation != -1)
        glUniform2f(program.resolutionLocation, float(inputs.width), float(inputs.height));
    setShaderToyUniforms(program.shaderToy, inputs);
}

}  // namespace

void setupQuad(Effect& effect) {
    if (!effect.shader) return;
    if (effect.quadVertexArrayId == 0) glGenVertexArrays(1, &effect.quadVertexArrayId);
    glBindVertexArray(effect.quadVertexArrayId);
    if (effect.quadBufferId == 0) glGenBuffers(1, &effect.quadBufferId);
    glBindBuffer(GL_ARRAY_BUFFER, effect.quadBufferId);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    // A program without "vp" (or one that failed to link) has nothing to feed.
    effect.quadVpLocation = effect.shader->vpLocation;
    if (effect.quadVpLocation >= 0) {
        glEnableVertexAttribArray(GLuint(effect.quadVpLocation));
        glVertexAttribPointer(GLuint(effect.quadVpLocation), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
}

void destroyQuad(Effect& effect) {
    if (effect.quadVertexArrayId != 0) glDeleteVertexArrays(1, &effect.quadVertexArrayId);
    if (effect.quadBufferId != 0) glDeleteBuffers(1, &effect.quadBufferId);
    effect.quadVertexArrayId = 0;
    effect.quadBufferId = 0;
    effect.quadVpLocation = -1;
}

bool allocateOutput(Effect& effect, int32_t width, int32_t height) {
    const size_t bytes = rgbaBytes(width, height);
    if (bytes == 0) return false;
    if (effect.readback && effect.readback->size == bytes) {
        if (effect.outputTexture == 0)
            effect.outputTexture =
                createTexture(width, height, effect.readback->pixels, clampWrapMode());
        return true;
    }
    // A different size: glReadPixels must never write past the block.
    destroyOutput(effect);
    // The block and the texture hold one frame each.
    if (bytes > SIZE_MAX / 2 || !documentMemory().reserve(bytes * 2)) {
        reportRefusedOutput(width, height, "past the document memory budget");
        return false;
    }
    Buffer* readback = new Buffer(width, height);
    if (!readback->pixels) {
        delete readback;
        documentMemory().release(bytes * 2);
        reportRefusedOutput(width, height, "the memory cannot be allocated");
        return false;
    }
    effect.readback = readback;
    effect.outputTexture = createTexture(width, height, readback->pixels, clampWrapMode());
    return true;
}

void destroyOutput(Effect& effect) {
    deleteTexture(effect.outputTexture);
    effect.outputTexture = 0;
    if (!effect.readback) return;
    documentMemory().release(effect.readback->size * 2);
    delete effect.readback;
    effect.readback = nullptr;
}

// A program is swapped in only when it links, so a non-zero name is a
// linked program; no GL query is needed per draw.
bool drawsWithProgram(const Effect& effect) { return effect.shader && effect.shader->linked(); }

void drawEffect(Effect& effect, const FrameInputs& inputs) {
    if (!drawsWithProgram(effect)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (effect.feedback) allocateOutput(effect, inputs.width, inputs.height);
    // A program rebuilt after the quad was set up may have moved "vp".
    if (effect.quadVertexArrayId == 0 || effect.shader->vpLocation != effect.quadVpLocation)
        setupQuad(effect);

    glUseProgram(effect.shader->programId);
    unsigned unit = 0;
    if (effect.feedback) bindUnit(unit++, effect.outputTexture);
    for (uint32_t texture : effect.textureInputs) {
        bindUnit(unit, imageForProgram(*effect.shader, unit, texture));
        ++unit;
    }
    for (const Effect* input : effect.effectInputs)
        bindUnit(unit++, input ? input->outputTexture : 0);
    setUniforms(*effect.shader, inputs);
    drawQuad(effect);
    for (unsigned k = 0; k < unit; ++k) bindUnit(k, 0);
}

bool captureEffect(Effect& effect, const FrameInputs& inputs) {
    if (!allocateOutput(effect, inputs.width, inputs.height)) return false;
    // The window's back buffer, or the colour buffer of the off-screen target
    // an export draws into (GL_BACK is an error while a framebuffer is bound).
    GLint framebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadPixels(0, 0, inputs.width, inputs.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 effect.readback->pixels);
    glBindTexture(GL_TEXTURE_2D, effect.outputTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, inputs.width, inputs.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, effect.readback->pixels);
    return true;
}

// The GL work of an effect: its full-window quad, its screen-sized output
// (a CPU read-back block and a texture), drawing it with all its inputs, and
// copying the back buffer into its output. There are no off-screen targets:
// every effect draws into the back buffer, and an input effect's frame
// travels through CPU memory into its output texture before its parent draws.
//
// Texture units per draw, from 0: the own previous output when feedback is
// set, then textureInputs, then the outputs of effectInputs, all in list
// order; everything bound is unbound again after the draw.
//
// Documents may hold what the editor never builds, and render copes:
// - an effect without a shader, or whose shader never linked, clears and
//   draws nothing (its captured output is the clear colour);
// - a none entry in effectInputs renders nothing but keeps its unit, bound to 0;
// - an input already on the current render path (a cycle) is not rendered
//   again; its last captured output is bound instead.
// The quad follows its shader's "vp" location, so an effect given a program
// before that program first linked draws once the program is rebuilt.
#include <GL/glew.h>
#include "app/ScreenSize.h"
#include "app/SoundLevel.h"
#include "app/State.h"
#include "document/Buffer.h"
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "render/GlTexture.h"

// Two triangles covering the clip square, z = 0.
static const float quadVertices[18] = {
    -1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  0.0f,
    1.0f,  1.0f,  0.0f, 1.0f,  -1.0f, 0.0f, -1.0f, -1.0f, 0.0f,
};

// A second setup (a new shader chosen in the effect manager) refills the
// effect's existing pair instead of leaking a new one.
void Effect::setupQuad() {
    if (!shader) return;
    if (quadVertexArrayId == 0) glGenVertexArrays(1, &quadVertexArrayId);
    glBindVertexArray(quadVertexArrayId);
    if (quadBufferId == 0) glGenBuffers(1, &quadBufferId);
    glBindBuffer(GL_ARRAY_BUFFER, quadBufferId);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    // A program without "vp" (or one that failed to link) has nothing to feed.
    quadVpLocation = shader->vpLocation;
    if (quadVpLocation >= 0) {
        glEnableVertexAttribArray(GLuint(quadVpLocation));
        glVertexAttribPointer(GLuint(quadVpLocation), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
}

static int32_t frameBytes() { return screenSize->width * screenSize->height * 4; }

void Effect::allocateOutput() {
    // The read-back block must hold a whole frame of the current screen, or
    // glReadPixels would write past it.
    if (readback && readback->size != frameBytes()) {
        delete readback;
        readback = nullptr;
    }
    if (!readback) readback = new Buffer();
    if (outputTexture == 0)
        outputTexture =
            createTexture(screenSize->width, screenSize->height, readback->pixels, clampWrapMode());
}

void Effect::drawQuad() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(quadVertexArrayId);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

static void bindUnit(unsigned unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

static void setUniforms(const ShaderProgram& program) {
    if (program.beatLocation != -1) glUniform1f(program.beatLocation, currentBeat);
    if (program.soundLocation != -1) glUniform1i(program.soundLocation, soundLevel());
    for (int n = 0; n < 16; ++n)
        if (program.texLocations[n] != -1) glUniform1i(program.texLocations[n], n);
    if (program.resolutionLocation != -1)
        glUniform2f(program.resolutionLocation, float(screenSize->width),
                    float(screenSize->height));
}

void Effect::render() {
    if (!shader || !shader->linked()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    onRenderPath = true;
    for (Effect* input : effectInputs) {
        if (!input || input->onRenderPath) continue;
        input->render();
        input->capture();
    }
    if (feedback) allocateOutput();

    // A program rebuilt after its quad was set up (a new shader written in the
    // editor, which did not link when it was assigned) may have moved "vp".
    if (quadVertexArrayId == 0 || shader->vpLocation != quadVpLocation) setupQuad();
    glUseProgram(shader->programId);
    unsigned unit = 0;
    if (feedback) bindUnit(unit++, outputTexture);
    for (uint32_t texture : textureInputs) bindUnit(unit++, texture);
    for (Effect* input : effectInputs) bindUnit(unit++, input ? input->outputTexture : 0);
    setUniforms(*shader);
    drawQuad();
    for (unsigned k = 0; k < unit; ++k) bindUnit(k, 0);
    onRenderPath = false;
}

void Effect::capture() {
    allocateOutput();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screenSize->width, screenSize->height, GL_RGBA, GL_UNSIGNED_BYTE,
                 readback->pixels);
    glBindTexture(GL_TEXTURE_2D, outputTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, screenSize->width, screenSize->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, readback->pixels);
}

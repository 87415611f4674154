// The GL work of one effect: its full-window quad and drawing it with all its
// inputs into the framebuffer the frame walk bound for it (its own output,
// or the frame's target).
//
// Texture units per draw, from 0: the own previous output when feedback is
// set, then textureInputs, then the outputs of effectInputs, all in list
// order; the units after them bind nothing, and everything bound is unbound
// again after the draw. A none entry in
// effectInputs keeps its unit, bound to 0, and so does an input whose output
// was refused by the memory budget. An image on a unit that a ShaderToy
// program samples as an iChannel is bound in ShaderToy's layout
// (render/ShaderToyUniforms.h).
//
// An effect without a shader, or whose program never linked, clears and draws
// nothing (its output is the clear colour): binding a program that
// did not link would leave the previous effect's program drawing. The quad
// follows its shader's "vp" location, so an effect given a program before
// that program first linked draws once the program is rebuilt.
#include "render/EffectDraw.h"
#include <GL/glew.h>
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "render/DocumentGl.h"
#include "render/GlTexture.h"
#include "render/MusicTexture.h"
#include "render/Render.h"
#include "render/ShaderToyUniforms.h"

namespace {

// Two triangles covering the clip square, z = 0.
const float quadVertices[18] = {
    -1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  0.0f,
    1.0f,  1.0f,  0.0f, 1.0f,  -1.0f, 0.0f, -1.0f, -1.0f, 0.0f,
};

void drawQuad(const EffectGl& gl) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(gl.quadVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void bindUnit(unsigned unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// GL ignores a location of -1, an input the program does not use.
void setUniforms(ProgramGl& program, const FrameInputs& inputs, const Demo* demo) {
    glUniform1f(program.location(EngineInput::beat), inputs.beat);
    glUniform1i(program.location(EngineInput::sound), inputs.sound);
    for (unsigned n = 0; n < textureUnitInputs; ++n)
        glUniform1i(program.location(textureInput(n)), GLint(n));
    glUniform2f(program.location(EngineInput::resolution), float(inputs.width),
                float(inputs.height));
    if (program.musicUnit != -1)
        glUniform1i(program.location(EngineInput::music), program.musicUnit);
    setShaderToyUniforms(program, inputs);
    if (demo) setTrackUniforms(program.tracks, program.program, demo->tracks, inputs.beat);
}

}  // namespace

void setupQuad(EffectGl& gl, const ProgramGl& program) {
    if (gl.quadVertexArray == 0) glGenVertexArrays(1, &gl.quadVertexArray);
    glBindVertexArray(gl.quadVertexArray);
    if (gl.quadBuffer == 0) glGenBuffers(1, &gl.quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl.quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    // A program without "vp" (or one that failed to link) has nothing to feed.
    gl.quadVpLocation = program.location(EngineInput::vp);
    if (gl.quadVpLocation >= 0) {
        glEnableVertexAttribArray(GLuint(gl.quadVpLocation));
        glVertexAttribPointer(GLuint(gl.quadVpLocation), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
}

void destroyQuad(EffectGl& gl) {
    if (gl.quadVertexArray != 0) glDeleteVertexArrays(1, &gl.quadVertexArray);
    if (gl.quadBuffer != 0) glDeleteBuffers(1, &gl.quadBuffer);
    gl.quadVertexArray = 0;
    gl.quadBuffer = 0;
    gl.quadVpLocation = -1;
}

namespace {
// A bare number binds only when it names a texture: a core profile refuses
// to bind a name never made (and keeps the last binding), a compatibility
// profile would make an empty texture of it.
uint32_t madeTexture(uint32_t name) {
    return name != 0 && glIsTexture(name) == GL_TRUE ? name : 0;
}

// What the input binds on unit. Images reach a ShaderToy channel as its
// upright copy; the music is already in its layout (rows of bytes, never
// flipped).
uint32_t boundTexture(DocumentGl& gl, const ProgramGl& program, unsigned unit,
                      const TextureInput& input, uint32_t music) {
    switch (input.kind) {
    case TextureInputKind::None: return 0;
    case TextureInputKind::Image:
        return imageForProgram(program, unit, gl.texture(*input.texture).id,
                               gl.shaderToyImages());
    case TextureInputKind::Bare:
        return imageForProgram(program, unit, madeTexture(input.name), gl.shaderToyImages());
    case TextureInputKind::Music: return music;
    }
    return 0;
}

// The music texture when the effect reads it (an input or the program's own
// sampler), updated at the frame's first such read; 0 otherwise.
uint32_t musicFor(const Effect& effect, const ProgramGl& program, const FrameInputs& inputs) {
    if (!inputs.music) return 0;
    bool reads = program.location(EngineInput::music) != -1;
    for (const TextureInput& input : effect.textureInputs)
        reads = reads || input.kind == TextureInputKind::Music;
    return reads ? inputs.music->update(inputs.musicSeconds, inputs.pausedSeconds) : 0;
}
}  // namespace

// A program is swapped in only when it links, so a non-zero name is a
// linked program; no GL query is needed per draw.
bool drawsWithProgram(DocumentGl& gl, const Effect& effect) {
    return effect.shader && gl.program(*effect.shader).linked();
}

void drawEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs) {
    if (!drawsWithProgram(gl, effect)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    ProgramGl& program = gl.program(*effect.shader);
    EffectGl& own = gl.effect(effect);
    // A program rebuilt after the quad was set up may have moved "vp".
    if (own.quadVertexArray == 0 || program.location(EngineInput::vp) != own.quadVpLocation)
        setupQuad(own, program);

    const uint32_t music = musicFor(effect, program, inputs);
    glUseProgram(program.program);
    unsigned unit = 0;
    if (effect.feedback) bindUnit(unit++, own.outputTexture);
    for (const TextureInput& input : effect.textureInputs) {
        bindUnit(unit, boundTexture(gl, program, unit, input, music));
        ++unit;
    }
    for (const Effect* input : effect.effectInputs)
        bindUnit(unit++, input ? gl.effect(*input).outputTexture : 0);
    // The "music" sampler's own unit lies past the ones "tex".."tex15" read.
    if (program.musicUnit != -1) bindUnit(unsigned(program.musicUnit), music);
    // A sampler the effect gives nothing must read nothing, not whichever
    // texture was made or bound last (a freshly loaded image, say).
    for (unsigned k = unit; k < textureUnitInputs; ++k) bindUnit(k, 0);
    setUniforms(program, inputs, gl.demo());
    drawQuad(own);
    for (unsigned k = 0; k < unit; ++k) bindUnit(k, 0);
    if (program.musicUnit != -1) bindUnit(unsigned(program.musicUnit), 0);
}

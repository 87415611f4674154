// Values of ShaderToy's inputs. A location of -1 (an input the program does
// not use) makes GL ignore the call, so only work that costs more than the
// call is guarded.
#include "render/ShaderToyUniforms.h"
#include <GL/glew.h>
#include "render/ProgramGl.h"
#include "render/Render.h"
#include "render/ShaderToyImages.h"

namespace {
// What unit holds now, as iChannelResolution gives it.
void boundSize(unsigned unit, GLfloat* size) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint width = 0, height = 0, name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    if (name != 0) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    }
    const bool hasImage = width > 0 && height > 0;
    size[0] = GLfloat(width);
    size[1] = GLfloat(height);
    size[2] = hasImage ? 1.0f : 0.0f;
}
}  // namespace

void setShaderToyUniforms(const ProgramGl& program, const FrameInputs& inputs) {
    const auto at = [&program](EngineInput input) { return program.location(input); };
    glUniform3f(at(EngineInput::iResolution), GLfloat(inputs.width), GLfloat(inputs.height), 1.0f);
    glUniform1f(at(EngineInput::iTime), inputs.musicSeconds);
    glUniform1f(at(EngineInput::iTimeDelta), inputs.frameSeconds);
    glUniform1f(at(EngineInput::iFrameRate),
                inputs.frameSeconds > 0.0f ? 1.0f / inputs.frameSeconds : 0.0f);
    glUniform1i(at(EngineInput::iFrame), inputs.frame);
    const GLfloat times[shaderToyChannels] = {inputs.musicSeconds, inputs.musicSeconds,
                                              inputs.musicSeconds, inputs.musicSeconds};
    glUniform1fv(at(EngineInput::iChannelTime), shaderToyChannels, times);
    // Asking GL for the sizes costs queries: only for a program that reads them.
    if (at(EngineInput::iChannelResolution) != -1) {
        GLfloat sizes[3 * shaderToyChannels];
        for (unsigned unit = 0; unit < shaderToyChannels; ++unit) boundSize(unit, sizes + 3 * unit);
        glUniform3fv(at(EngineInput::iChannelResolution), shaderToyChannels, sizes);
    }
    glUniform4fv(at(EngineInput::iMouse), 1, inputs.mouse);
    glUniform4fv(at(EngineInput::iDate), 1, inputs.date);
    glUniform1f(at(EngineInput::iSampleRate), inputs.sampleRate);
    for (unsigned n = 0; n < shaderToyChannels; ++n) glUniform1i(at(channelInput(n)), GLint(n));
}

uint32_t imageForProgram(const ProgramGl& program, unsigned unit, uint32_t texture,
                         ShaderToyImages& copies) {
    const bool sampled =
        unit < shaderToyChannels && program.location(channelInput(unit)) != -1;
    return sampled ? copies.copyOf(texture) : texture;
}

// Locations and values of ShaderToy's inputs.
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

ShaderToyLocations findShaderToyLocations(uint32_t program) {
    ShaderToyLocations at;
    if (program == 0) return at;
    at.resolution = glGetUniformLocation(program, "iResolution");
    at.time = glGetUniformLocation(program, "iTime");
    at.timeDelta = glGetUniformLocation(program, "iTimeDelta");
    at.frameRate = glGetUniformLocation(program, "iFrameRate");
    at.frame = glGetUniformLocation(program, "iFrame");
    at.channelTime = glGetUniformLocation(program, "iChannelTime");
    at.channelResolution = glGetUniformLocation(program, "iChannelResolution");
    at.mouse = glGetUniformLocation(program, "iMouse");
    at.date = glGetUniformLocation(program, "iDate");
    at.sampleRate = glGetUniformLocation(program, "iSampleRate");
    const char* const channelNames[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};
    for (int n = 0; n < 4; ++n) at.channels[n] = glGetUniformLocation(program, channelNames[n]);
    return at;
}

void setShaderToyUniforms(const ShaderToyLocations& at, const FrameInputs& inputs) {
    if (at.resolution != -1)
        glUniform3f(at.resolution, GLfloat(inputs.width), GLfloat(inputs.height), 1.0f);
    if (at.time != -1) glUniform1f(at.time, inputs.musicSeconds);
    if (at.timeDelta != -1) glUniform1f(at.timeDelta, inputs.frameSeconds);
    if (at.frameRate != -1)
        glUniform1f(at.frameRate, inputs.frameSeconds > 0.0f ? 1.0f / inputs.frameSeconds : 0.0f);
    if (at.frame != -1) glUniform1i(at.frame, inputs.frame);
    if (at.channelTime != -1) {
        const GLfloat times[4] = {inputs.musicSeconds, inputs.musicSeconds, inputs.musicSeconds,
                                  inputs.musicSeconds};
        glUniform1fv(at.channelTime, 4, times);
    }
    if (at.channelResolution != -1) {
        GLfloat sizes[12];
        for (unsigned unit = 0; unit < 4; ++unit) boundSize(unit, sizes + 3 * unit);
        glUniform3fv(at.channelResolution, 4, sizes);
    }
    if (at.mouse != -1) glUniform4fv(at.mouse, 1, inputs.mouse);
    if (at.date != -1) glUniform4fv(at.date, 1, inputs.date);
    if (at.sampleRate != -1) glUniform1f(at.sampleRate, inputs.sampleRate);
    for (int n = 0; n < 4; ++n)
        if (at.channels[n] != -1) glUniform1i(at.channels[n], n);
}

uint32_t imageForProgram(const ProgramGl& program, unsigned unit, uint32_t texture,
                         ShaderToyImages& copies) {
    const bool sampled = unit < 4 && program.shaderToy.channels[unit] != -1;
    return sampled ? copies.copyOf(texture) : texture;
}

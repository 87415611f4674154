// Helpers of the render-engine GL tests: the renderer's inputs for a test
// frame, programs built from text in the shader interface's own terms, solid
// 1 x 1 textures, and queries of what a texture unit holds.
#pragma once
#include <GL/glew.h>
#include <memory>
#include <string>
#include <vector>
#include "document/Effect.h"
#include "document/ShaderProgram.h"
#include "render/DocumentGl.h"
#include "render/EffectTarget.h"
#include "render/GlTexture.h"
#include "render/Render.h"
#include "tests/gl/GlTest.h"

// A frame of the test window's size at the given beat.
inline FrameInputs frameAt(float beat = 0.0f, int sound = 0) {
    FrameInputs inputs;
    inputs.beat = beat;
    inputs.sound = sound;
    inputs.width = testScreen.width;
    inputs.height = testScreen.height;
    return inputs;
}

// The export's kind of target: a framebuffer object with a colour
// renderbuffer, of the test window's size unless told otherwise.
struct FramebufferObject {
    GLuint framebuffer = 0, colour = 0;
    int32_t width, height;
    explicit FramebufferObject(int32_t w = testScreen.width, int32_t h = testScreen.height)
        : width(w), height(h) {
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~FramebufferObject() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
    }
    FramebufferObject(const FramebufferObject&) = delete;
    FramebufferObject& operator=(const FramebufferObject&) = delete;
    // The rectangle's pixels, GL's rows bottom to top.
    std::vector<uint8_t> read(int x, int y, int w, int h) const {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }
    std::vector<uint8_t> read() const { return read(0, 0, width, height); }
    Rgba pixel(int x, int y) const {
        const std::vector<uint8_t> p = read(x, y, 1, 1);
        return Rgba{p[0], p[1], p[2], p[3]};
    }
};

// The test window as a render target, at its size.
inline RenderTarget windowTarget() { return RenderTarget::window(testScreen.width, testScreen.height); }

// One frame of the effect onto the window (inputs drawn into their outputs first).
inline FrameCounts render(Effect& effect, float beat = 0.0f) {
    return renderEffect(testGl(), effect, frameAt(beat), RenderTarget::window());
}

// Gives the effect an output of the screen size holding one colour, as if it
// had drawn it last; the window's framebuffer is bound again afterwards.
inline bool fillOutput(Effect& effect, float r, float g, float b) {
    EffectGl& gl = testGl().effect(effect);
    if (!allocateOutput(gl, testGl().memory(), readsOwnOutput(effect), testScreen.width,
                        testScreen.height))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.outputTexture,
                           0);
    const GLfloat colour[4] = {r, g, b, 1.0f};
    glClearBufferfv(GL_COLOR, 0, colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Every texel of a texture of the screen size, bottom row first.
inline std::vector<uint8_t> readTexture(GLuint texture) {
    std::vector<uint8_t> pixels(size_t(testScreen.width) * testScreen.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

inline const char* const passThroughVertex =
    "#version 150\n"
    "in vec3 vp;\n"
    "void main() { gl_Position = vec4(vp, 1.0); }\n";

// A fragment shader body after the common header, which declares the output.
inline std::string fragment(const std::string& body) {
    return "#version 150\nout vec4 colour;\n" + body;
}

// Built at once in the tests' shared GL side.
inline std::unique_ptr<ShaderProgram> makeProgram(const std::string& fragmentSource) {
    auto program = std::make_unique<ShaderProgram>("test.vert", passThroughVertex, "test.frag",
                                                   fragmentSource);
    testGl().program(*program);
    return program;
}

// A fragment shader and a program that draw one solid colour.
inline std::string solidFragment(float r, float g, float b) {
    return fragment("void main() { colour = vec4(" + std::to_string(r) + ", " +
                    std::to_string(g) + ", " + std::to_string(b) + ", 1.0); }\n");
}

inline std::unique_ptr<ShaderProgram> solidProgram(float r, float g, float b) {
    return makeProgram(solidFragment(r, g, b));
}

// Draws its "tex" input at the same window position.
inline std::unique_ptr<ShaderProgram> copyProgram() {
    return makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform vec2 resolution;\n"
        "void main() { colour = vec4(texture(tex, gl_FragCoord.xy / resolution).rgb, 1.0); }\n"));
}

inline std::unique_ptr<Effect> makeEffect(ShaderProgram* program, bool feedback = false) {
    return std::make_unique<Effect>("test effect", program, nullptr, nullptr, feedback);
}

inline bool isLinked(const ShaderProgram& program) {
    if (testGl().program(program).program == 0) return false;
    GLint status = GL_FALSE;
    glGetProgramiv(testGl().program(program).program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// Textures made straight from RGBA bytes keep their channel order.
inline GLuint solidTexture(Rgba colour) {
    return createTexture(1, 1, &colour, clampWrapMode());
}

// Leaves unit 0 active, so later draws do not bind onto the unit asked about.
inline GLuint boundTexture(unsigned unit) {
    GLint name = 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    glActiveTexture(GL_TEXTURE0);
    return GLuint(name);
}

// The back buffer may have no alpha bits, so drawn colours are compared on
// red, green and blue only.
inline Rgba opaque(Rgba p) { return Rgba{p.r, p.g, p.b, 255}; }

inline void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Effect outputs as framebuffer objects. Textures come from createTexture
// (nearest filtering, clamped), are cleared to zero through the framebuffer
// when made, and a feedback swap only moves the colour attachment, so the
// framebuffer object lives as long as the output.
#include "render/EffectTarget.h"
#include <GL/glew.h>
#include <algorithm>
#include <cstdio>
#include "document/Effect.h"
#include "document/MemoryBudget.h"
#include "render/EffectGl.h"
#include "render/GlTexture.h"

namespace {

// One line per run, however many outputs are refused after the first.
void reportRefusedOutput(int32_t width, int32_t height, const char* why) {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::printf("Not making effect outputs of %d x %d: %s; inputs without an output bind nothing\n",
                int(width), int(height), why);
}

void attach(uint32_t texture) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// Attaches texture to the bound framebuffer and fills it with zeros; false
// when the driver cannot draw into it. glClearBuffer leaves the clear colour
// the caller set alone.
bool attachZeroed(uint32_t texture) {
    attach(texture);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    const GLfloat zero[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, zero);
    return true;
}

bool fitsDriver(int32_t width, int32_t height) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return width <= largest && height <= largest;
}

}  // namespace

bool readsOwnOutput(const Effect& effect) {
    return effect.feedback || std::find(effect.effectInputs.begin(), effect.effectInputs.end(),
                                        &effect) != effect.effectInputs.end();
}

bool allocateOutput(EffectGl& gl, MemoryBudget& budget, bool twoTextures, int32_t width,
                    int32_t height) {
    if (gl.framebuffer != 0 && gl.width == width && gl.height == height &&
        (gl.spareTexture != 0) == twoTextures)
        return true;
    destroyOutput(gl, budget);
    const size_t bytes = rgbaBytes(width, height);
    if (bytes == 0 || width <= 0 || height <= 0) return false;
    if (!fitsDriver(width, height)) {
        reportRefusedOutput(width, height, "larger than the driver's textures");
        return false;
    }
    const size_t count = twoTextures ? 2 : 1;
    if (bytes > SIZE_MAX / count || !budget.reserve(bytes * count)) {
        reportRefusedOutput(width, height, "past the document memory budget");
        return false;
    }
    gl.charged = bytes * count;
    gl.width = width;
    gl.height = height;
    gl.outputTexture = createTexture(width, height, nullptr, clampWrapMode());
    if (twoTextures) gl.spareTexture = createTexture(width, height, nullptr, clampWrapMode());
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &gl.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    const bool made = (!twoTextures || attachZeroed(gl.spareTexture)) &&
                      attachZeroed(gl.outputTexture);
    if (made) return true;
    destroyOutput(gl, budget);
    reportRefusedOutput(width, height, "the driver cannot draw into them");
    return false;
}

void destroyOutput(EffectGl& gl, MemoryBudget& budget) {
    if (gl.framebuffer != 0) glDeleteFramebuffers(1, &gl.framebuffer);
    deleteTexture(gl.outputTexture);
    deleteTexture(gl.spareTexture);
    budget.release(gl.charged);
    gl.framebuffer = 0;
    gl.outputTexture = 0;
    gl.spareTexture = 0;
    gl.width = 0;
    gl.height = 0;
    gl.charged = 0;
}

void bindOutputForDrawing(EffectGl& gl) {
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    if (gl.spareTexture != 0) attach(gl.spareTexture);
    glViewport(0, 0, gl.width, gl.height);
}

void finishOutput(EffectGl& gl) {
    if (gl.spareTexture != 0) std::swap(gl.outputTexture, gl.spareTexture);
}

void copyOutputTo(const EffectGl& gl, uint32_t framebuffer) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, gl.width, gl.height, 0, 0, gl.width, gl.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

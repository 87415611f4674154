// Framebuffer object of the export: created and destroyed as a pair, acting
// only on non-zero names.
#include "export/OffscreenTarget.h"
#include <GL/glew.h>

// Allocates, binds, reads back and frees an off-screen framebuffer through the GL names kept in
// the caller's struct, so a GL context must be current throughout. Creation stores the size that
// binding later uses for the viewport and reading for the pixel rectangle. An incomplete
// framebuffer goes through the destroy function, which returns the struct to its zero defaults.
bool createOffscreenTarget(OffscreenTarget& target, int width, int height) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // Checked before any name is generated, so this return leaves target unchanged.
    if (width > largest || height > largest) return false;
    target.width = width;
    target.height = height;
    glGenFramebuffers(1, &target.framebuffer);
    glGenRenderbuffers(1, &target.colour);
    glGenRenderbuffers(1, &target.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target.depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroyOffscreenTarget(target);
        return false;
    }
    bindOffscreenTarget(target);
    return true;
}

void destroyOffscreenTarget(OffscreenTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.colour) glDeleteRenderbuffers(1, &target.colour);
    if (target.depthStencil) glDeleteRenderbuffers(1, &target.depthStencil);
    // With the names back at zero, a second call deletes nothing.
    target = OffscreenTarget{};
}

void bindOffscreenTarget(const OffscreenTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The viewport belongs to the context, not the framebuffer, so binding alone would keep the
    // previous one.
    glViewport(0, 0, target.width, target.height);
}

// The caller's buffer must hold width * height * 4 bytes: 640 x 480 needs 1,228,800.
void readOffscreenTarget(const OffscreenTarget& target, uint8_t* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Four-byte pixels already fill aligned rows (width 3 gives 12 bytes), so no padding is added.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

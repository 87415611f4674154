// Making GL textures: every texture the system creates comes from
// createTexture, with nearest filtering, clamped coordinates and a single
// level. A decoded image arrives as a 32-bit surface whose pixels lie in
// memory as alpha, blue, green, red on a little-endian host
// (render/ImageDecode.h), so a shader reads an image colour as v.abgr and the
// image's top row at t = 0.
#include "render/GlTexture.h"
#include <GL/glew.h>

uint32_t createTexture(int width, int height, const void* pixels, int wrap) {
    GLuint name = 0;
    glGenTextures(1, &name);
    defineTexture(name, width, height, pixels, wrap);
    return name;
}

void defineTexture(uint32_t name, int width, int height, const void* pixels, int wrap) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void deleteTexture(uint32_t name) {
    if (name == 0) return;
    glDeleteTextures(1, &name);
}

// GL_CLAMP is gone from core profiles; with nearest filtering, clamping to the
// edge texels samples the same.
int clampWrapMode() { return GL_CLAMP_TO_EDGE; }

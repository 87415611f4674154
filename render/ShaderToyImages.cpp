// The ShaderToy-layout copies of a document's image textures, keyed by the
// image's GL name. The owner (render/DocumentGl.h) drops an image's copy
// before it deletes the image.
#include "render/ShaderToyImages.h"
#include <GL/glew.h>
#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include "document/MemoryBudget.h"
#include "render/GlTexture.h"

namespace {
void reportRefusal(int width, int height, bool& reported) {
    if (reported) return;
    reported = true;
    std::printf("Not making a ShaderToy copy of a %d x %d image: past the document memory "
                "budget; ShaderToy programs read such images as they are stored\n",
                width, height);
}

// Top row last and each pixel's four bytes reversed: the stored image's
// (a, b, g, r) top-first rows become (r, g, b, a) bottom-first rows.
void toShaderToyLayout(uint8_t* pixels, int width, int height) {
    const size_t row = size_t(width) * 4;
    auto reversePixels = [&](uint8_t* line) {
        for (size_t x = 0; x < row; x += 4) {
            std::swap(line[x], line[x + 3]);
            std::swap(line[x + 1], line[x + 2]);
        }
    };
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * row;
        uint8_t* b = pixels + size_t(bottom) * row;
        if (a != b)
            for (size_t i = 0; i < row; ++i) std::swap(a[i], b[i]);
        reversePixels(a);
        if (a != b) reversePixels(b);
    }
}

}  // namespace

ShaderToyImages::~ShaderToyImages() {
    for (const auto& entry : copies_) {
        deleteTexture(entry.second.texture);
        budget_.release(entry.second.reserved);
    }
}

// A copy of the texture bound on the active unit, or 0 (nothing reserved).
ShaderToyImages::Copy ShaderToyImages::makeCopy() {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) return Copy{};
    const size_t bytes = rgbaBytes(width, height);
    const size_t reserved = bytes + bytes / 3;
    if (bytes > SIZE_MAX / 2 || !budget_.reserve(reserved)) {
        reportRefusal(width, height, refusalReported_);
        return Copy{};
    }
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels) {
        budget_.release(reserved);
        reportRefusal(width, height, refusalReported_);
        return Copy{};
    }
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    toShaderToyLayout(pixels.get(), width, height);
    const uint32_t texture = createTexture(width, height, pixels.get(), GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    return Copy{texture, reserved};
}

uint32_t ShaderToyImages::copyOf(uint32_t image) {
    if (image == 0) return 0;
    auto found = copies_.find(image);
    if (found != copies_.end()) return found->second.texture;
    // The active unit may already hold another input of the draw: put it back.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, image);
    const Copy copy = makeCopy();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    // Nothing is remembered without a copy: the name may get a picture later.
    if (copy.texture == 0) return image;
    copies_[image] = copy;
    return copy.texture;
}

void ShaderToyImages::forget(uint32_t image) {
    auto found = copies_.find(image);
    if (found == copies_.end()) return;
    const Copy copy = found->second;
    copies_.erase(found);
    deleteTexture(copy.texture);
    budget_.release(copy.reserved);
}

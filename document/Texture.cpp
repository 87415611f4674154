// Texture: the image file's bytes, read once.
#include "document/Texture.h"
#include <cstdio>
#include <cstdlib>
#include <utility>
#include "document/Files.h"

// Fills a texture's image buffer from a file or takes over one the caller made, leaving width and
// height at 0. After a failed read, image holds a zero-length buffer, not a null pointer.
Texture::Texture(const std::string& path) : name(path) {
    uint32_t size = 0;
    std::string reason;
    void* block = readFileBytes(path, &size, &reason);
    if (!block) {
        std::printf("Cannot read file %s: %s\n", path.c_str(), reason.c_str());
        image = std::make_unique<ByteBuffer>(nullptr, 0);
        return;
    }
    image = std::make_unique<ByteBuffer>(block, size);
    std::free(block);
}

Texture::Texture(std::string textureName, ByteBuffer* textureImage)
    : image(textureImage), name(std::move(textureName)) {}

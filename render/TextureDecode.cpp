// Image textures: a Texture keeps its image file byte for byte and derives its
// GL texture and size from those bytes. A file that cannot be read, or bytes
// that do not decode, leave a texture with id 0 and size 0 x 0 that is still
// listed and saved like any other.
#include <GL/glew.h>
#include <SDL.h>
#include <SDL_image.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include "document/ByteBuffer.h"
#include "document/Files.h"
#include "document/Texture.h"
#include "render/GlTexture.h"

Texture::Texture(const std::string& path) : name(path) {
    uint32_t size = 0;
    void* block = readFileBytes(path, &size);
    if (!block) {
        std::printf("Cannot read file %s\n", path.c_str());
        image = new ByteBuffer(nullptr, 0);
    } else {
        image = new ByteBuffer(block, size);
        std::free(block);
    }
    decode();
}

Texture::Texture(std::string textureName, ByteBuffer* textureImage)
    : image(textureImage), name(std::move(textureName)) {
    decode();
}

Texture::~Texture() {
    deleteTexture(id);
    delete image;
}

void Texture::decode() {
    id = 0;
    width = 0;
    height = 0;
    // SDL refuses a memory stream of size 0; such an image simply does not decode.
    if (!image || image->size == 0 || image->size > uint32_t(INT32_MAX)) return;
    SDL_RWops* stream = SDL_RWFromConstMem(image->bytes, int(image->size));
    if (!stream) return;
    SDL_Surface* decoded = IMG_Load_RW(stream, 0);
    SDL_RWclose(stream);
    if (!decoded) return;
    id = textureFromSurface(decoded, &width, &height);
    SDL_FreeSurface(decoded);
}

// Image files made in memory for the GL tests, and Textures decoded from them.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <memory>
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Texture.h"
#include "render/DocumentGl.h"
#include "tests/gl/GlTest.h"

struct Pixel {
    uint8_t r, g, b, a;
};

// Encodes a width x height image (rows top first) as a PNG with alpha, or as
// a 24-bit BMP, which has none.
inline std::vector<unsigned char> encodeImage(int width, int height,
                                              const std::vector<Pixel>& pixels, bool png) {
    SDL_Surface* surface =
        png ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)
            : SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel& p = pixels[size_t(y) * width + x];
            SDL_Rect cell{x, y, 1, 1};
            SDL_FillRect(surface, &cell, SDL_MapRGBA(surface->format, p.r, p.g, p.b, p.a));
        }
    std::vector<unsigned char> file(1 << 16);
    SDL_RWops* stream = SDL_RWFromMem(file.data(), int(file.size()));
    if (png)
        IMG_SavePNG_RW(surface, stream, 0);
    else
        SDL_SaveBMP_RW(surface, stream, 0);
    file.resize(size_t(SDL_RWtell(stream)));
    SDL_RWclose(stream);
    SDL_FreeSurface(surface);
    return file;
}

// Decoded at once, as a document's textures are when its GL side is built.
inline std::unique_ptr<Texture> textureFromBytes(const std::vector<unsigned char>& bytes) {
    auto texture = std::make_unique<Texture>("memory image",
                                             new ByteBuffer(bytes.data(), uint32_t(bytes.size())));
    testGl().texture(*texture);
    return texture;
}

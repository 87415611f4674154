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

// A texture of no document, forgotten by the tests' GL side when it goes, as
// the editor forgets what leaves a document: a later texture made at the same
// address must not find this one's GL texture.
struct ForgetTexture {
    void operator()(Texture* texture) const {
        testGl().forget(*texture);
        delete texture;
    }
};
using TestTexture = std::unique_ptr<Texture, ForgetTexture>;

// Decoded at once, as a document's textures are when its GL side is built.
inline TestTexture textureFromBytes(const std::vector<unsigned char>& bytes) {
    TestTexture texture(new Texture("memory image",
                                    new ByteBuffer(bytes.data(), uint32_t(bytes.size()))));
    testGl().texture(*texture);
    return texture;
}

inline uint32_t crc32(const unsigned char* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A small real PNG whose header is rewritten to claim width x height, with a
// correct checksum, so a decoder would believe it and allocate the picture.
inline std::vector<unsigned char> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<unsigned char> png = encodeImage(1, 1, {{9, 9, 9, 255}}, true);
    auto putBe32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(value >> (24 - 8 * i));
    };
    putBe32(16, width);
    putBe32(20, height);
    putBe32(29, crc32(png.data() + 12, 17));  // over "IHDR" and its 13 bytes
    return png;
}

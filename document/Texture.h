// An image file kept byte for byte and uploaded to GL. id, width and height
// are derived from image by decode() (render/TextureDecode.cpp) and never stored.
#pragma once
#include <cstdint>
#include <string>
#include "document/Writable.h"

struct ByteBuffer;

struct Texture : IWritable {
    uint32_t id = 0;
    ByteBuffer* image = nullptr;
    std::string name;
    int32_t width = 0;
    int32_t height = 0;

    // Reads the file; a missing file keeps an empty image (id 0, 0 x 0).
    explicit Texture(const std::string& path);
    // From a stored record: takes ownership of image, then decodes it.
    Texture(std::string name, ByteBuffer* image);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    void write(FILE* file) override;
    void decode();
};

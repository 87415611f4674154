// An image file kept byte for byte and uploaded to GL. id, width and height
// are derived from image by decode() (render/TextureDecode.cpp) and never stored.
// A decoded texture holds its width x height x 4 bytes of the document memory
// budget until it is unloaded; an image whose declared size is past the
// largest texture or the budget is not decoded (id 0, 0 x 0, one line).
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

    // Reads the file; one that cannot be read (missing, not a regular file)
    // keeps an empty image (id 0, 0 x 0) and prints one line.
    explicit Texture(const std::string& path);
    // From a stored record: takes ownership of image, then decodes it.
    Texture(std::string name, ByteBuffer* image);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    void write(FILE* file) override;
    // Makes id, width and height from image; what an earlier decode made is
    // unloaded first.
    void decode();
    // Deletes the GL texture and gives its memory back to the budget; id 0
    // and 0 x 0 afterwards. Does nothing for id 0.
    void unload();
};

// An image file kept byte for byte. Plain data: its GL texture belongs to the
// render-side owner of its document (render/DocumentGl.h), which decodes the
// image and records the decoded size here (0 x 0 for an image that does not
// decode, or that has not been decoded yet). The size is derived, never
// stored in a file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "document/ByteBuffer.h"

struct Texture {
    std::unique_ptr<ByteBuffer> image;
    std::string name;
    int32_t width = 0;
    int32_t height = 0;

    // Reads the file; one that cannot be read (missing, not a regular file)
    // keeps an empty image and prints one line.
    explicit Texture(const std::string& path);
    // From bytes in memory (a stored record, an embedded image): takes ownership.
    Texture(std::string name, ByteBuffer* image);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() = default;

    // True once decoded into an image of some size.
    bool decodes() const { return width > 0 && height > 0; }
};

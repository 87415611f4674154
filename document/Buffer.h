// One RGBA8 frame of the screen size at the moment it is made: the read-back
// target of an effect. Zero-filled so no stale heap memory reaches a texture.
#pragma once
#include <cstdint>

struct Buffer {
    unsigned char* pixels;
    int32_t size;

    Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    virtual ~Buffer();
};

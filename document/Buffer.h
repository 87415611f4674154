// One RGBA8 frame of a given size: the read-back target of an effect.
// Zero-filled so no stale heap memory reaches a texture. The byte count is
// computed in size_t, so no product of two ints can wrap; a frame that cannot
// be made has no pixels and size 0, and its owner treats it as refused.
#pragma once
#include <cstddef>
#include <cstdint>

struct Buffer {
    // No GL driver offers textures or viewports wider than this, so a larger
    // frame could never be read back or shown.
    static constexpr int32_t maxSide = 32768;

    unsigned char* pixels = nullptr;
    size_t size = 0;

    // width x height pixels; refused (no pixels) for a side that is not
    // positive or above maxSide, and when the memory cannot be had.
    Buffer(int32_t width, int32_t height);
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    virtual ~Buffer();
};

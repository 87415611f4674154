// Buffer: one RGBA frame. calloc gives zeroed memory without touching every
// page of a large frame up front.
#include "document/Buffer.h"
#include <cstdlib>
#include "document/MemoryBudget.h"

Buffer::Buffer(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return;
    const size_t bytes = rgbaBytes(width, height);
    pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (pixels) size = bytes;
}

Buffer::~Buffer() { std::free(pixels); }

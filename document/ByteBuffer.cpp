// ByteBuffer: construction by copy, release with free, and the byte block
// record.
#include "document/ByteBuffer.h"
#include <cstdlib>
#include <cstring>
#include "document/Encoding.h"

ByteBuffer::ByteBuffer(const void* source, uint32_t length) : bytes(nullptr), size(length) {
    // One spare byte so an empty buffer still owns a block, as malloc(0) may not.
    bytes = static_cast<unsigned char*>(std::malloc(size_t(size) + 1));
    if (size > 0) std::memcpy(bytes, source, size);
}

ByteBuffer::~ByteBuffer() { std::free(bytes); }

void ByteBuffer::write(FILE* file) { writeBlock(bytes, size, file); }

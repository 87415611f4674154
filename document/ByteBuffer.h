// An owned block of bytes (malloc/free) with its 32-bit size: the document's
// music file and each texture's encoded image file, never decoded pixels.
#pragma once
#include <cstdint>
#include "document/Writable.h"

struct ByteBuffer : IWritable {
    unsigned char* bytes;
    uint32_t size;

    // Copies size bytes; the caller keeps its own block.
    ByteBuffer(const void* source, uint32_t size);
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    virtual ~ByteBuffer();

    void write(FILE* file) override;
};

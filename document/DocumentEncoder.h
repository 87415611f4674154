// The input of the document file's encoder (document/DocumentEncoder.cpp):
// a document's records as a ParsedDocument, and its bulky bytes (texture
// images, music) read where they lie. A parse lends its own vectors; a Demo
// lends its buffers, so Save and the unsaved-changes fingerprint never copy
// megabytes of images to write them. Callers outside the document use
// encodeDocument (document/DocumentFile.h).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>
#include "document/DocumentFile.h"

struct ByteSpan {
    const unsigned char* data = nullptr;
    uint32_t size = 0;
};

// One image per texture record, in order, and the music.
struct BulkBytes {
    std::vector<ByteSpan> images;
    ByteSpan music;
};

// Writes records with bulk's bytes in place of the records' own image and
// music bytes (which the encoder does not read). Unchecked: the caller
// checks the stream.
void encodeRecords(const ParsedDocument& records, const BulkBytes& bulk, FILE* file);

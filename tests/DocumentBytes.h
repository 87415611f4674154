// Byte helpers shared by the unit and gl tests of the file formats: what a
// writer puts in a stream, and the parse of a document's bytes.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/Files.h"
#include "document/Sections.h"

using Bytes = std::vector<unsigned char>;

// The bytes that write(stream) puts into a fresh stream.
template <typename Write>
Bytes writtenBy(Write write) {
    FILE* file = std::tmpfile();
    write(file);
    std::fflush(file);
    std::rewind(file);
    Bytes bytes = readStream(file);
    std::fclose(file);
    return bytes;
}

// What Save puts in the file for demo: the encoder writing into a stream.
inline Bytes written(const Demo& demo) {
    return writtenBy([&](FILE* file) { encodeDocument(demo, file); });
}

// The parse of bytes that must be a whole document.
inline ParsedDocument parsed(const Bytes& bytes) {
    ParsedDocument document;
    std::string reason;
    EXPECT_TRUE(parseDocument(bytes.data(), bytes.size(), document, reason)) << reason;
    return document;
}

// record (a document's bytes), then the sections signature and count copies
// of one section: tag, version, body as a block. Damaged sections are built
// by giving the wrong body, version or count.
inline Bytes withSection(Bytes record, const char (&tag)[5], const Bytes& body,
                         uint32_t version = 1, int count = 1) {
    record.insert(record.end(), sectionsSignature.begin(), sectionsSignature.end());
    for (int n = 0; n < count; ++n) {
        record.insert(record.end(), tag, tag + 4);
        appendU32(record, version);
        appendBlock(record, body.data(), uint32_t(body.size()));
    }
    return record;
}

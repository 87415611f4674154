// Tagged sections after the document record: how data that the original
// record has no room for (sync tracks, and whatever comes later) rides in
// the same file without changing a byte of a document that does not use it.
//
// The record itself has no end marker, and bytes after it were never read,
// so older files may carry anything there. The sections therefore start
// with an 8-byte signature; trailing bytes that do not start with it are
// ignored as before. After the signature the rest of the file is sections,
// one after another to the end, each
//     tag (4 bytes) | version (u32) | length (u32) | body (length bytes)
// A reader skips a section whose tag it does not know by its length, so a
// later writer may add sections that this one passes over. A later version
// of a known section may only append to the body of version 1; anything a
// version 1 reader could not read goes under a new tag.
#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "document/Encoding.h"

using SectionTag = std::array<char, 4>;

constexpr std::array<char, 8> sectionsSignature = {'T', 'V', 'K', 'S', 'E', 'C', 'T', 'S'};
// Tag, version and length.
constexpr size_t sectionHeaderBytes = 12;

struct Section {
    SectionTag tag{};
    uint32_t version = 0;
    const unsigned char* body = nullptr;
    uint32_t length = 0;
};

// Whether the reader stands at the signature; consumes it when it does.
bool startSections(Reader& in);
// One section's header and body (the body is not copied). False, with the
// reason in the reader, when the header or the body runs past the end.
bool readSection(Reader& in, Section& section);

// The signature, then each section in order; appends nothing for none.
struct SectionOut {
    SectionTag tag{};
    uint32_t version = 1;
    std::vector<unsigned char> body;
};
void appendSections(std::vector<unsigned char>& out, const std::vector<SectionOut>& sections);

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
//
// What this reader passes over is kept and written back by Save, byte for
// byte and in the file's order, unless the edit made it stale:
// - the unread tail of a known section of a later version, while the part
//   this version reads is written unchanged (the tail describes that part;
//   once it changes, the section is written as version 1, without the tail);
// - an unknown section whose tag ends in a lowercase letter (as PNG marks a
//   chunk safe to copy: it refers to nothing else in the file), always;
// - any other unknown section (it may refer to the record's objects by
//   position or key), while the record and every known section this version
//   writes are byte for byte what was read.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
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
// Sections to write hold their tag, version and body.
struct SectionOut {
    SectionTag tag{};
    uint32_t version = 1;
    std::vector<unsigned char> body;
    // Holds nothing (no track, no music input): written only where the file
    // read had this section, so a document without the feature keeps the
    // bytes it always had.
    bool empty = false;
};
void appendSections(std::vector<unsigned char>& out, const std::vector<SectionOut>& sections);

// 64-bit FNV-1a of bytes, continuing from hash.
constexpr uint64_t hashStart = 14695981039346656037ull;
uint64_t hashBytes(uint64_t hash, const void* bytes, size_t size);

// A section of the file as read, kept to be written back.
struct KeptSection {
    SectionTag tag{};
    uint32_t version = 0;
    // Whether this version reads the section (its tail is kept) or not (its
    // whole body is).
    bool known = false;
    // The whole body of an unknown section; the unread tail of a known one.
    std::vector<unsigned char> bytes;
    // A known section's hash of the part this version read.
    uint64_t readPart = 0;
};

// Every section read, in file order, with what could make them stale.
struct KeptSections {
    std::vector<KeptSection> sections;
    // The hash of the record and of the known sections' parts as read
    // (understoodHash), taken when an unknown section depends on them.
    uint64_t understood = 0;

    bool empty() const { return sections.empty(); }
};

// Whether an unknown section is kept whatever the edit (see above).
bool safeToCopy(const SectionTag& tag);
// The hash of a record's bytes continued, in file order, by each known
// section's tag and the part of its body this version reads.
uint64_t hashKnownPart(uint64_t hash, const SectionTag& tag, const unsigned char* part,
                       size_t size);

// The sections to write: current (those this version writes now, in its own
// order, empty ones included) merged with what kept still holds that is not
// stale, in the file's order; a current section the file did not have goes
// last, unless it is empty. recordHash gives
// the hash of the record as now written; it is asked only when an unknown
// section depends on it.
std::vector<SectionOut> withKeptSections(std::vector<SectionOut> current, const KeptSections& kept,
                                         const std::function<uint64_t()>& recordHash);

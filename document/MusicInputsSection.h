// Which effect texture inputs take the music, in the document file: one
// "MUSC" section (see document/Sections.h), written only when an effect has
// such an input. In the record itself those inputs are stored as texture
// number 0, so a reader that knows no sections sees "no texture" there.
//
// Body of version 1, little-endian like the record:
//     entry count (u32)
//     per entry: effect (u32, 0-based position among the effect records),
//                input (u32, 0-based position in that effect's texture inputs)
// Entries rise strictly by (effect, input); each names an input that exists
// and is stored as 0; the body is used to its last byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "document/Sections.h"

constexpr SectionTag musicInputsTag = {'M', 'U', 'S', 'C'};
constexpr uint32_t musicInputsVersion = 1;

struct MusicInputEntry {
    uint32_t effect = 0;
    uint32_t input = 0;
    bool operator==(const MusicInputEntry& other) const {
        return effect == other.effect && input == other.input;
    }
};

// The texture numbers of every effect record, in file order: what the
// entries are checked against.
using StoredTextureInputs = std::vector<std::vector<uint32_t>>;

SectionOut musicInputsSection(const std::vector<MusicInputEntry>& entries);

// Reads a "MUSC" section, and sets read to the bytes of its body this
// version reads. False with the reason when it breaks a rule.
bool readMusicInputsSection(const Section& section, const StoredTextureInputs& effects,
                            std::vector<MusicInputEntry>& out, std::string& reason,
                            size_t* read = nullptr);

// Where a production ends, in the document file: one "ENDB" section (see
// document/Sections.h), written only when the document sets its own end
// beat. A file without it ends at runEndBeat, as every file did before.
//
// Body of version 1, little-endian like the record:
//     end beat (f32), finite, above 0 and at most maxEndBeat
// A body of version 1 is exactly those 4 bytes; a later version may only
// append to them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "document/Sections.h"

constexpr SectionTag endBeatTag = {'E', 'N', 'D', 'B'};
constexpr uint32_t endBeatVersion = 1;
// The farthest beat an export range may reach; an end past it is damage.
constexpr float maxEndBeat = 1000000.0f;

// Whether beat can be a document's end: finite, above 0, at most maxEndBeat.
bool validEndBeat(float beat);

// The section of an end beat.
SectionOut endBeatSection(float endBeat);
// The sections list's entry for an optional end: none when unset.
void addEndBeatSection(std::vector<SectionOut>& sections, const std::optional<float>& endBeat);

// Reads an "ENDB" section, and sets read to the bytes of its body this
// version reads. False with the reason when it breaks a rule.
bool readEndBeatSection(const Section& section, float& out, std::string& reason,
                        size_t* read = nullptr);

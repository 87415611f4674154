// The sync tracks in the document file: one "SYNC" section (see
// document/Sections.h), written only when the document has a track.
//
// Body of version 1, little-endian like the record:
//     track count (u32)
//     per track: name (u32 length + bytes), key count (u32),
//                per key: beat (f32), value (f32), interpolation (u8:
//                0 step, 1 linear, 2 smooth, 3 ramp)
// The reader holds the section to the model's rules: valid, unique names,
// finite numbers, strictly rising beats, known interpolations, counts that
// fit in the body, and a body of version 1 used to its last byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "document/Sections.h"
#include "document/SyncTrack.h"

// A track as the file holds it.
struct StoredTrack {
    std::string name;
    std::vector<SyncKey> keys;

    bool operator==(const StoredTrack& other) const {
        return name == other.name && keys == other.keys;
    }
};

constexpr SectionTag syncTracksTag = {'S', 'Y', 'N', 'C'};
constexpr uint32_t syncTracksVersion = 1;

// The section of a document's tracks, or of a parse's (empty without any).
SectionOut syncTracksSection(const SyncTracks& tracks);
SectionOut syncTracksSection(const std::vector<StoredTrack>& tracks);

// Reads a "SYNC" section into out, and sets read to the bytes of its body
// this version reads (a later version's tail follows them). False with the
// reason, which names the track at fault, when the section breaks a rule.
bool readSyncTracksSection(const Section& section, std::vector<StoredTrack>& out,
                           std::string& reason, size_t* read = nullptr);

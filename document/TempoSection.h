// The music's own tempo, in the document file: one "TMPO" section (see
// document/Sections.h), written only when the document sets a tempo. A file
// without it counts beatsPerMinute from the built-in start, as every file
// did before: beat 0 falls defaultBeatZeroSeconds into the music.
//
// Body of version 1, little-endian like the record:
//     beats per minute (f32), finite, from minTempo to maxTempo
//     seconds into the music of beat 0 (f32), finite, within +-maxBeatZero
// A body of version 1 is exactly those 8 bytes; a later version may only
// append to them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "document/RunTiming.h"
#include "document/Sections.h"

constexpr SectionTag tempoTag = {'T', 'M', 'P', 'O'};
constexpr uint32_t tempoVersion = 1;
constexpr float minTempo = 20.0f, maxTempo = 999.0f;
constexpr float maxBeatZeroSeconds = 3600.0f;
// Today's start: the music starts half a beat at 130 BPM before beat 0.
constexpr float defaultBeatZeroSeconds = 0.5f * 60.0f / beatsPerMinute;

struct Tempo {
    float beatsPerMinute = ::beatsPerMinute;
    float beatZeroSeconds = defaultBeatZeroSeconds;
    bool operator==(const Tempo& other) const {
        return beatsPerMinute == other.beatsPerMinute && beatZeroSeconds == other.beatZeroSeconds;
    }
    bool operator!=(const Tempo& other) const { return !(*this == other); }
};

// Whether a tempo can be a document's: both fields finite and in range.
bool validTempo(const Tempo& tempo);

SectionOut tempoSection(const Tempo& tempo);
// The sections list's entry for an optional tempo: none when unset.
void addTempoSection(std::vector<SectionOut>& sections, const std::optional<Tempo>& tempo);

// Reads a "TMPO" section, and sets read to the bytes of its body this version
// reads. False with the reason when it breaks a rule.
bool readTempoSection(const Section& section, Tempo& out, std::string& reason,
                      size_t* read = nullptr);

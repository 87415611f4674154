// Writing and strictly reading the tempo section.
#include "document/TempoSection.h"
#include <cmath>
#include "document/Encoding.h"

// Checks a tempo's range and stores it as two 32-bit floats, beats per minute first. The writer
// does not check its input, while the reader refuses what validTempo refuses, so a tempo must pass
// validTempo before it is written or it will not read back.
bool validTempo(const Tempo& tempo) {
    return std::isfinite(tempo.beatsPerMinute) && tempo.beatsPerMinute >= minTempo &&
           tempo.beatsPerMinute <= maxTempo && std::isfinite(tempo.beatZeroSeconds) &&
           std::fabs(tempo.beatZeroSeconds) <= maxBeatZeroSeconds;
}

SectionOut tempoSection(const Tempo& tempo) {
    SectionOut section;
    section.tag = tempoTag;
    section.version = tempoVersion;
    appendF32(section.body, tempo.beatsPerMinute);
    appendF32(section.body, tempo.beatZeroSeconds);
    return section;
}

void addTempoSection(std::vector<SectionOut>& sections, const std::optional<Tempo>& tempo) {
    if (tempo) sections.push_back(tempoSection(*tempo));
}

bool readTempoSection(const Section& section, Tempo& out, std::string& reason, size_t* read) {
    Reader in(section.body, section.length, "the section");
    // Filled locally, so out keeps its old value when the section is refused.
    Tempo tempo;
    if (section.version == 0)
        in.fail("version 0 is unknown");
    else if (in.readF32(tempo.beatsPerMinute) && in.readF32(tempo.beatZeroSeconds) &&
             !validTempo(tempo))
        in.fail("beats per minute must be from 20 to 999 and beat 0 within an hour of the "
                "music's start, both finite");
    else if (!in.failed() && section.version == tempoVersion && in.remaining() > 0)
        in.fail(std::to_string(in.remaining()) + " bytes left over after the tempo");
    // Set on failure too, to where reading stopped. In the chain above, a read cut short falls
    // through to the last branch, where the failed() test keeps its error from being replaced by
    // one about leftover bytes.
    if (read) *read = in.position();
    if (in.failed()) {
        reason = "tempo: " + in.error();
        return false;
    }
    out = tempo;
    return true;
}

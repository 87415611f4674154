// Writing and strictly reading the end beat section.
#include "document/EndBeatSection.h"
#include <cmath>
#include "document/Encoding.h"

bool validEndBeat(float beat) { return std::isfinite(beat) && beat > 0.0f && beat <= maxEndBeat; }

SectionOut endBeatSection(float endBeat) {
    SectionOut section;
    section.tag = endBeatTag;
    section.version = endBeatVersion;
    appendF32(section.body, endBeat);
    return section;
}

void addEndBeatSection(std::vector<SectionOut>& sections, const std::optional<float>& endBeat) {
    if (endBeat) sections.push_back(endBeatSection(*endBeat));
}

bool readEndBeatSection(const Section& section, float& out, std::string& reason, size_t* read) {
    Reader in(section.body, section.length, "the section");
    float beat = 0.0f;
    // When readF32 fails, both later branches are passed over and its own reason stands. A 6-byte
    // body with a valid beat fails in version 1 with 2 bytes left over, but passes in version 2,
    // where the tail is left unread.
    if (section.version == 0)
        in.fail("version 0 is unknown");
    else if (in.readF32(beat) && !validEndBeat(beat))
        in.fail("the end beat must be above 0 and at most 1000000, finite");
    else if (!in.failed() && section.version == endBeatVersion && in.remaining() > 0)
        in.fail(std::to_string(in.remaining()) + " bytes left over after the end beat");
    // Set on failure too, whereas out changes only on success. After a good read it is 4, which
    // marks where a later version's tail begins.
    if (read) *read = in.position();
    if (in.failed()) {
        reason = "end beat: " + in.error();
        return false;
    }
    out = beat;
    return true;
}

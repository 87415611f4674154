// Writing and strictly reading the music inputs section.
#include "document/MusicInputsSection.h"
#include "document/Encoding.h"

namespace {

constexpr size_t entryBytes = 4 + 4;

// The effect is checked before it serves as an index, and the input likewise. Order is compared by
// effect, then input: after (1, 2), both (1, 3) and (2, 0) pass, while a second (1, 2) is refused.
// previous is null for the first entry.
bool readEntry(Reader& in, const StoredTextureInputs& effects, const MusicInputEntry* previous,
               MusicInputEntry& entry) {
    if (!in.readU32(entry.effect) || !in.readU32(entry.input)) return false;
    if (entry.effect >= effects.size())
        in.fail("effect " + std::to_string(entry.effect) + " is not in the file");
    else if (entry.input >= effects[entry.effect].size())
        in.fail("effect " + std::to_string(entry.effect) + " has no texture input " +
                std::to_string(entry.input));
    else if (effects[entry.effect][entry.input] != 0)
        in.fail("effect " + std::to_string(entry.effect) + " stores a texture on input " +
                std::to_string(entry.input));
    else if (previous && !(previous->effect < entry.effect ||
                           (previous->effect == entry.effect && previous->input < entry.input)))
        in.fail("entries are not in strictly rising order");
    return !in.failed();
}

}  // namespace

SectionOut musicInputsSection(const std::vector<MusicInputEntry>& entries) {
    SectionOut section;
    section.tag = musicInputsTag;
    section.version = musicInputsVersion;
    section.empty = entries.empty();
    appendU32(section.body, uint32_t(entries.size()));
    for (const MusicInputEntry& entry : entries) {
        appendU32(section.body, entry.effect);
        appendU32(section.body, entry.input);
    }
    return section;
}

bool readMusicInputsSection(const Section& section, const StoredTextureInputs& effects,
                            std::vector<MusicInputEntry>& out, std::string& reason,
                            size_t* read) {
    out.clear();
    Reader in(section.body, section.length, "the section");
    uint32_t count = 0;
    // Versions above 1 are not refused: their body is read by the version 1 layout.
    if (section.version == 0) {
        in.fail("version 0 is unknown");
    } else if (in.readCount(count, entryBytes, "entries")) {
        // Sized once before the loop, so the pointer to the previous entry stays valid while the
        // next is filled.
        out.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            if (!readEntry(in, effects, i > 0 ? &out[i - 1] : nullptr, out[i])) break;
        // Leftover bytes are an error only in version 1; a later version may carry more after the
        // entries, and read tells the caller how far this one got.
        if (!in.failed() && section.version == musicInputsVersion && in.remaining() > 0)
            in.fail(std::to_string(in.remaining()) + " bytes left over after the last entry");
    }
    // Set on failure as well as on success.
    if (read) *read = in.position();
    if (!in.failed()) return true;
    reason = "music inputs: " + in.error();
    // Drops the entries read before the failure, so the caller never sees a partial list.
    out.clear();
    return false;
}

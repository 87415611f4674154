// Writing and strictly reading the sync tracks section.
#include "document/SyncTracksSection.h"
#include <new>
#include <unordered_set>
#include "document/Encoding.h"

namespace {

// Turns sync tracks into a section body and back. Writing totals the bytes first, so the body is
// reserved once, then appends the track count and each track in the order the reader takes them.
// Reading passes one Reader down through tracks, names and keys. Each level stops at the first
// failure, which stays in the Reader, while a shared context string says which track was being
// read. The public reader joins the two into the reason and empties the result on failure.
constexpr size_t trackMinBytes = 4 + 4;  // name length, key count
constexpr size_t keyBytes = 4 + 4 + 1;   // beat, value, interpolation

// The order and widths written here must match readTrack and readKeys, and the sizes must match
// trackBytes.
void appendTrack(std::vector<unsigned char>& body, const std::string& name,
                 const std::vector<SyncKey>& keys) {
    appendString(body, name);
    appendU32(body, uint32_t(keys.size()));
    for (const SyncKey& key : keys) {
        appendF32(body, key.beat);
        appendF32(body, key.value);
        appendU8(body, uint8_t(key.interpolation));
    }
}

// A section holding the track count, with room for the tracks' bytes.
SectionOut emptySection(size_t trackCount, size_t bodyBytes) {
    SectionOut section;
    section.tag = syncTracksTag;
    section.version = syncTracksVersion;
    section.body.reserve(bodyBytes);
    appendU32(section.body, uint32_t(trackCount));
    // Set from the count, since the body is never empty: without tracks it still holds the four
    // bytes of a zero count.
    section.empty = trackCount == 0;
    return section;
}

// A track named "fade" with 2 keys takes 8 + 4 + 2 * 9 = 30 bytes.
size_t trackBytes(const std::string& name, const std::vector<SyncKey>& keys) {
    return trackMinBytes + name.size() + keys.size() * keyBytes;
}

bool readKeys(Reader& in, std::vector<SyncKey>& keys) {
    uint32_t count = 0;
    // The count is checked against the bytes one key needs before it sizes the vector below.
    if (!in.readCount(count, keyBytes, "keys")) return false;
    keys.resize(count);
    for (SyncKey& key : keys) {
        uint8_t interpolation = 0;
        if (!in.readF32(key.beat) || !in.readF32(key.value) || !in.readU8(interpolation))
            return false;
        // Checked before the cast, so a key only ever holds one of the four known values; 4 is the
        // first number refused.
        if (interpolation >= interpolationCount) {
            in.fail("unknown interpolation " + std::to_string(interpolation));
            return false;
        }
        key.interpolation = Interpolation(interpolation);
    }
    // Beat order involves neighbouring keys, so this check waits until all of them are read.
    if (const char* problem = trackKeysProblem(keys)) in.fail(problem);
    return !in.failed();
}

bool readTrack(Reader& in, StoredTrack& track, std::unordered_set<std::string>& names) {
    if (!in.readString(track.name)) return false;
    if (const char* problem = trackNameProblem(track.name)) {
        in.fail(problem);
        return false;
    }
    // The set spans all tracks of the section, so a repeat is caught however far apart the two
    // are.
    if (!names.insert(track.name).second) {
        in.fail("another track has the name " + track.name);
        return false;
    }
    return readKeys(in, track.keys);
}

bool readTracks(Reader& in, std::vector<StoredTrack>& out, std::string& context) {
    uint32_t count = 0;
    if (!in.readCount(count, trackMinBytes, "tracks")) return false;
    std::unordered_set<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        // Set before anything is allocated for the track, so running out of memory also names the
        // right one. It counts from 1.
        context = "sync track " + std::to_string(i + 1) + " of " + std::to_string(count);
        out.emplace_back();
        if (!readTrack(in, out.back(), names)) return false;
    }
    // Bytes left over are a fault of the section, not of its last track.
    context = "sync tracks";
    return true;
}

}  // namespace

SectionOut syncTracksSection(const SyncTracks& tracks) {
    size_t bytes = 4;
    for (const SyncTrack* track : tracks) bytes += trackBytes(track->name(), track->keys());
    SectionOut section = emptySection(tracks.size(), bytes);
    for (const SyncTrack* track : tracks) appendTrack(section.body, track->name(), track->keys());
    return section;
}

SectionOut syncTracksSection(const std::vector<StoredTrack>& tracks) {
    size_t bytes = 4;
    for (const StoredTrack& track : tracks) bytes += trackBytes(track.name, track.keys);
    SectionOut section = emptySection(tracks.size(), bytes);
    for (const StoredTrack& track : tracks) appendTrack(section.body, track.name, track.keys);
    return section;
}

bool readSyncTracksSection(const Section& section, std::vector<StoredTrack>& out,
                           std::string& reason, size_t* read) {
    out.clear();
    Reader in(section.body, section.length, "the section");
    std::string context = "sync tracks";
    try {
        if (section.version == 0)
            in.fail("version 0 is unknown");
        else if (readTracks(in, out, context) && section.version == syncTracksVersion &&
                 in.remaining() > 0)
            in.fail(std::to_string(in.remaining()) + " bytes left over after the last track");
    } catch (const std::bad_alloc&) {
        // The track at fault is named once the tracks read so far are let go.
        std::vector<StoredTrack>().swap(out);
        reason = "not enough memory for " + context;
        return false;
    }
    if (read) *read = in.position();
    if (!in.failed()) return true;
    reason = context + ": " + in.error();
    out.clear();
    return false;
}

// Fuzz target of the document reader's parsing step: any bytes either parse
// into a document or are rejected with a reason. A parse must also be exact:
// its record encodes back to the bytes it consumed up to flag bytes (any
// non-zero flag reads as true and is written as 1), a sections area holding
// just one tracks section of version 1 encodes back byte for byte, and
// parsing the encoding gives it back unchanged; every track keeps the
// model's rules; every resolved reference agrees with a plain scan of the
// keys (the later record with a key wins; a key of another kind is none),
// and the same bytes cut short are rejected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include "document/DocumentFile.h"
#include "document/Sections.h"

namespace {
void require(bool condition) {
    if (!condition) std::abort();
}

enum class Kind { none, event, effect, shader };

// The kind and index of the last keyed record that bears the key.
Kind lastWithKey(const ParsedDocument& d, uint32_t key, size_t& index) {
    Kind kind = Kind::none;
    for (size_t i = 0; i < d.events.size(); ++i)
        if (d.events[i].key == key) kind = Kind::event, index = i;
    for (size_t i = 0; i < d.effects.size(); ++i)
        if (d.effects[i].key == key) kind = Kind::effect, index = i;
    for (size_t i = 0; i < d.shaders.size(); ++i)
        if (d.shaders[i].key == key) kind = Kind::shader, index = i;
    return kind;
}

void checkReference(const ParsedDocument& d, uint32_t key, Kind wanted, size_t resolved) {
    size_t index = 0;
    const Kind kind = key == 0 ? Kind::none : lastWithKey(d, key, index);
    if (kind == wanted)
        require(resolved == index);
    else
        require(resolved == ParsedDocument::noObject);
}
// Where the record ends: the encoding of the parse without its tracks.
size_t recordSize(const ParsedDocument& d) {
    ParsedDocument bare = d;
    bare.tracks.clear();
    return encodeDocument(bare).size();
}

void checkTracks(const ParsedDocument& d) {
    std::unordered_set<std::string> names;
    for (const StoredTrack& track : d.tracks) {
        require(trackNameProblem(track.name) == nullptr && names.insert(track.name).second);
        require(trackKeysProblem(track.keys) == nullptr);
    }
}

// Whether the bytes after the record are the signature and one tracks
// section of version 1, which is what the writer makes of tracks.
bool writerShapedSections(const uint8_t* data, size_t record, size_t end) {
    const size_t header = sectionsSignature.size() + sectionHeaderBytes;
    if (end < record + header) return false;
    const uint8_t* at = data + record + sectionsSignature.size();
    const uint8_t want[8] = {'S', 'Y', 'N', 'C', 1, 0, 0, 0};
    const size_t length = size_t(at[8]) | size_t(at[9]) << 8 | size_t(at[10]) << 16 |
                          size_t(at[11]) << 24;
    return std::memcmp(at, want, 8) == 0 && length == end - record - header;
}

void checkEncoding(const uint8_t* data, const ParsedDocument& d) {
    const std::vector<unsigned char> encoded = encodeDocument(d);
    const size_t record = recordSize(d);
    require(record <= d.documentSize && record <= encoded.size());
    for (size_t i = 0; i < record; ++i)
        require(encoded[i] == data[i] || (encoded[i] == 1 && data[i] > 1));
    require(d.tracks.empty() == (encoded.size() == record));
    if (!d.tracks.empty() && writerShapedSections(data, record, d.documentSize))
        require(encoded.size() == d.documentSize &&
                std::memcmp(encoded.data() + record, data + record, encoded.size() - record) == 0);
    ParsedDocument again;
    std::string reason;
    require(parseDocument(encoded.data(), encoded.size(), again, reason));
    require(encodeDocument(again) == encoded && again.tracks == d.tracks);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedDocument d;
    std::string reason;
    if (!parseDocument(data, size, d, reason)) {
        require(!reason.empty());
        require(d.events.empty() && d.effects.empty() && d.shaders.empty() && d.textures.empty() &&
                d.music.empty() && d.tracks.empty());
        return 0;
    }
    require(d.documentSize >= 20 && d.documentSize <= size);

    checkEncoding(data, d);
    checkTracks(d);

    for (const ParsedDocument::Event& event : d.events)
        checkReference(d, event.effectKey, Kind::effect, event.effect);
    for (const ParsedDocument::Effect& effect : d.effects) {
        require(effect.effectInputs.size() == effect.effectInputKeys.size());
        for (size_t i = 0; i < effect.effectInputs.size(); ++i)
            checkReference(d, effect.effectInputKeys[i], Kind::effect, effect.effectInputs[i]);
        checkReference(d, effect.shaderKey, Kind::shader, effect.shader);
    }

    ParsedDocument cut;
    require(!parseDocument(data, d.documentSize - 1, cut, reason));
    return 0;
}

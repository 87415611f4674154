// Fuzz target of the document reader's parsing step: any bytes either parse
// into a document or are rejected with a reason. A parse must also be exact:
// its record encodes back to the bytes it consumed up to flag bytes (any
// non-zero flag reads as true and is written as 1); when the record encodes
// back byte for byte, so does the whole document, its sections included
// (those this version reads, the tails of later versions and unknown
// sections, in the file's order); and parsing the encoding gives it back
// unchanged. The document built from the parse, saved and read again, stores
// every texture input as the file did (the model's kinds say no more and no
// less than the numbers and the music section). Every track keeps the
// model's rules; an end beat is one a document may have; every music input
// names an input stored as none, once; every resolved reference agrees with
// a plain scan of the keys (the later record with a key wins; a key of
// another kind is none), and the same bytes cut short are rejected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/EndBeatSection.h"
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
// Where the record ends: the encoding of the parse without its sections.
size_t recordSize(const ParsedDocument& d) {
    ParsedDocument bare = d;
    bare.tracks.clear();
    bare.musicInputs.clear();
    bare.endBeat.reset();
    bare.tempo.reset();
    bare.kept = KeptSections();
    return encodeDocument(bare).size();
}

void checkTracks(const ParsedDocument& d) {
    std::unordered_set<std::string> names;
    for (const StoredTrack& track : d.tracks) {
        require(trackNameProblem(track.name) == nullptr && names.insert(track.name).second);
        require(trackKeysProblem(track.keys) == nullptr);
    }
}

void checkMusicInputs(const ParsedDocument& d) {
    for (size_t i = 0; i < d.musicInputs.size(); ++i) {
        const MusicInputEntry& entry = d.musicInputs[i];
        require(entry.effect < d.effects.size());
        require(entry.input < d.effects[entry.effect].textureInputs.size());
        require(d.effects[entry.effect].textureInputs[entry.input] == 0);
        if (i > 0) {
            const MusicInputEntry& before = d.musicInputs[i - 1];
            require(before.effect < entry.effect ||
                    (before.effect == entry.effect && before.input < entry.input));
        }
    }
}

void checkEncoding(const uint8_t* data, const ParsedDocument& d) {
    const std::vector<unsigned char> encoded = encodeDocument(d);
    const size_t record = recordSize(d);
    require(record <= d.documentSize && record <= encoded.size());
    bool exactRecord = true;
    for (size_t i = 0; i < record; ++i) {
        require(encoded[i] == data[i] || (encoded[i] == 1 && data[i] > 1));
        exactRecord = exactRecord && encoded[i] == data[i];
    }
    if (exactRecord)
        require(encoded.size() == d.documentSize &&
                std::memcmp(encoded.data(), data, encoded.size()) == 0);
    ParsedDocument again;
    std::string reason;
    require(parseDocument(encoded.data(), encoded.size(), again, reason));
    require(encodeDocument(again) == encoded && again.tracks == d.tracks &&
            again.musicInputs == d.musicInputs && again.endBeat == d.endBeat && again.tempo == d.tempo);
}
// Builds the document, saves it into memory and parses that again.
void checkTextureInputs(const ParsedDocument& d) {
    const std::unique_ptr<Demo> demo = buildDocument(d);
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    require(file != nullptr);
    encodeDocument(*demo, file);
    require(std::fclose(file) == 0);
    ParsedDocument saved;
    std::string reason;
    const bool read = parseDocument(reinterpret_cast<const uint8_t*>(bytes), size, saved, reason);
    std::free(bytes);
    require(read && saved.effects.size() == d.effects.size() &&
            saved.musicInputs == d.musicInputs);
    for (size_t i = 0; i < d.effects.size(); ++i)
        require(saved.effects[i].textureInputs == d.effects[i].textureInputs);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedDocument d;
    std::string reason;
    if (!parseDocument(data, size, d, reason)) {
        require(!reason.empty());
        require(d.events.empty() && d.effects.empty() && d.shaders.empty() && d.textures.empty() &&
                d.music.empty() && d.tracks.empty() && d.musicInputs.empty() && !d.endBeat && !d.tempo);
        return 0;
    }
    require(d.documentSize >= 20 && d.documentSize <= size);

    checkEncoding(data, d);
    checkTracks(d);
    checkMusicInputs(d);
    checkTextureInputs(d);
    require(!d.endBeat || validEndBeat(*d.endBeat));
    require(!d.tempo || validTempo(*d.tempo));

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

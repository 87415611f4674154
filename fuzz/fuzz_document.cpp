// Fuzz target of the document reader's parsing step: any bytes either parse
// into a document or are rejected with a reason. A parse must also be exact:
// it encodes back to as many bytes as it consumed, the same bytes up to flag
// bytes (any non-zero flag reads as true and is written as 1), and parsing
// that encoding gives it back unchanged; every resolved reference
// agrees with a plain scan of the keys (the later record with a key wins; a
// key of another kind is none), and the same bytes cut short are rejected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "document/DocumentFile.h"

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedDocument d;
    std::string reason;
    if (!parseDocument(data, size, d, reason)) {
        require(!reason.empty());
        require(d.events.empty() && d.effects.empty() && d.shaders.empty() && d.textures.empty() &&
                d.music.empty());
        return 0;
    }
    require(d.documentSize >= 20 && d.documentSize <= size);

    const std::vector<unsigned char> encoded = encodeDocument(d);
    require(encoded.size() == d.documentSize);
    for (size_t i = 0; i < encoded.size(); ++i)
        require(encoded[i] == data[i] || (encoded[i] == 1 && data[i] > 1));
    ParsedDocument again;
    require(parseDocument(encoded.data(), encoded.size(), again, reason));
    require(encodeDocument(again) == encoded);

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

// The document file's one encoder: a document's records (a parse, or what
// document/DocumentFile.cpp takes from a Demo) and its bulky bytes become
// the record and the sections after it. Save, the recovery copy, the
// unsaved-changes fingerprint, the tests and the fuzz target all write
// through here, so there is one list of sections and one record order to
// keep right.
//
// The record goes straight to its sink (a stream or memory); the sections are
// put together in memory first, since which of them are written back can
// depend on a hash of the record as written now.
#include <cstdio>
#include <vector>
#include "document/DocumentEncoder.h"
#include "document/Encoding.h"
#include "document/EndBeatSection.h"
#include "document/TempoSection.h"
#include "document/RecordLayout.h"
#include "document/Sections.h"

namespace {

// The record's bytes hashed as they would be written, without holding them.
struct HashSink {
    uint64_t hash = hashStart;
    std::vector<unsigned char> scratch;

    void u32(uint32_t value) { take([&] { appendU32(scratch, value); }); }
    void f32(float value) { take([&] { appendF32(scratch, value); }); }
    void flag(bool value) { take([&] { appendBool(scratch, value); }); }
    void string(const std::string& value) { block(value.data(), uint32_t(value.size())); }
    void block(const void* bytes, uint32_t size) {
        u32(size);
        hash = hashBytes(hash, bytes, size);
    }

    template <typename Append>
    void take(Append append) {
        scratch.clear();
        append();
        hash = hashBytes(hash, scratch.data(), scratch.size());
    }
};

template <typename Sink>
void putRecord(Sink& out, const ParsedDocument& d, const BulkBytes& bulk) {
    out.u32(uint32_t(d.events.size()));
    for (const ParsedDocument::Event& event : d.events) {
        out.u32(event.key);
        putEventRecord(out, event.effectKey, event.start, event.end, event.name);
    }
    out.u32(uint32_t(d.effects.size()));
    for (const ParsedDocument::Effect& effect : d.effects) {
        out.u32(effect.key);
        putEffectRecord(out, effect.textureInputs, effect.effectInputKeys, effect.shaderKey,
                        effect.name, effect.feedback);
    }
    out.u32(uint32_t(d.shaders.size()));
    for (const ParsedDocument::ShaderProgram& shader : d.shaders) {
        out.u32(shader.key);
        putShaderRecord(out, shader.vertexPath, shader.vertexSource, shader.fragmentPath,
                        shader.fragmentSource);
    }
    out.u32(uint32_t(d.textures.size()));
    for (size_t i = 0; i < d.textures.size(); ++i)
        putTextureRecord(out, d.textures[i].name, bulk.images[i].data, bulk.images[i].size);
    out.block(bulk.music.data, bulk.music.size);
}

ByteSpan spanOf(const std::vector<unsigned char>& bytes) {
    return ByteSpan{bytes.data(), uint32_t(bytes.size())};
}

// Nothing at all for a document without tracks, music inputs, an end beat
// or a tempo of its own, unless its file had sections: its bytes stay what every reader
// of the plain record expects.
std::vector<unsigned char> sectionBytes(const ParsedDocument& d,
                                        const std::function<uint64_t()>& recordHash) {
    std::vector<SectionOut> current = {syncTracksSection(d.tracks),
                                       musicInputsSection(d.musicInputs)};
    addEndBeatSection(current, d.endBeat);
    addTempoSection(current, d.tempo);
    std::vector<unsigned char> bytes;
    appendSections(bytes, withKeptSections(std::move(current), d.kept, recordHash));
    return bytes;
}

}  // namespace

std::vector<unsigned char> encodeDocument(const ParsedDocument& d) {
    BulkBytes bulk;
    for (const ParsedDocument::Texture& texture : d.textures)
        bulk.images.push_back(spanOf(texture.image));
    bulk.music = spanOf(d.music);
    std::vector<unsigned char> bytes;
    MemorySink out{bytes};
    putRecord(out, d, bulk);
    const auto recordHash = [&bytes] { return hashBytes(hashStart, bytes.data(), bytes.size()); };
    const std::vector<unsigned char> sections = sectionBytes(d, recordHash);
    bytes.insert(bytes.end(), sections.begin(), sections.end());
    return bytes;
}

void encodeRecords(const ParsedDocument& records, const BulkBytes& bulk, FILE* file) {
    FileSink out{file};
    putRecord(out, records, bulk);
    // Asked only when a kept section depends on the record.
    const auto recordHash = [&] {
        HashSink hash;
        putRecord(hash, records, bulk);
        return hash.hash;
    };
    const std::vector<unsigned char> sections = sectionBytes(records, recordHash);
    // A plain record has no sections, and fwrite must not be handed null.
    if (!sections.empty()) std::fwrite(sections.data(), 1, sections.size(), file);
}

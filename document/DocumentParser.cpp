// The parsing step of document files: the file's bytes become a
// ParsedDocument, or one reason why they cannot. Pure: no GL, no stdio, and no
// allocation for a count or length that the rest of the bytes cannot fill, so
// the fuzz target links just this file, the encodings and the encoder
// (DocumentEncoder.cpp, its exact inverse).
#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include "document/DocumentFile.h"
#include "document/Encoding.h"
#include "document/EndBeatSection.h"
#include "document/TempoSection.h"
#include "document/Sections.h"

namespace {

// The fewest bytes each record can take, so that a count can be checked
// against what is left before anything is read for it.
constexpr size_t eventMinBytes = 4 + 4 + 4 + 4 + 4;       // key, effect, start, end, name
constexpr size_t effectMinBytes = 4 + 4 + 4 + 4 + 4 + 1;  // key, N, M, shader, name, feedback
constexpr size_t shaderMinBytes = 4 + 4 + 4 + 4 + 4;      // key, four strings
constexpr size_t textureMinBytes = 4 + 4;                 // name, image

bool readBytes(Reader& in, std::vector<unsigned char>& out) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    if (!in.readBlock(bytes, size)) return false;
    out.assign(bytes, bytes + size);
    return true;
}

bool readEventRecord(Reader& in, ParsedDocument::Event& event) {
    return in.readU32(event.effectKey) && in.readF32(event.start) && in.readF32(event.end) &&
           in.readString(event.name);
}

bool readKeyList(Reader& in, std::vector<uint32_t>& list, const char* what) {
    uint32_t count = 0;
    if (!in.readCount(count, 4, what)) return false;
    list.resize(count);
    for (uint32_t& value : list)
        if (!in.readU32(value)) return false;
    return true;
}

bool readEffectRecord(Reader& in, ParsedDocument::Effect& effect) {
    return readKeyList(in, effect.textureInputs, "texture inputs") &&
           readKeyList(in, effect.effectInputKeys, "effect inputs") &&
           in.readU32(effect.shaderKey) && in.readString(effect.name) &&
           in.readBool(effect.feedback);
}

bool readShaderRecord(Reader& in, ParsedDocument::ShaderProgram& shader) {
    return in.readString(shader.vertexPath) && in.readString(shader.vertexSource) &&
           in.readString(shader.fragmentPath) && in.readString(shader.fragmentSource);
}

bool readTextureRecord(Reader& in, ParsedDocument::Texture& texture) {
    return in.readString(texture.name) && readBytes(in, texture.image);
}

// Reads a count and then that many keyed records, naming the record that
// fails in the reason.
template <typename Record, typename ReadRecord>
bool readKeyedRecords(Reader& in, std::vector<Record>& records, size_t minBytes, const char* kind,
                      const char* kinds, ReadRecord readRecord, std::string& context) {
    uint32_t count = 0;
    context = std::string(kind) + " count";
    if (!in.readCount(count, minBytes, kinds)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        context = std::string(kind) + " " + std::to_string(i + 1) + " of " + std::to_string(count);
        records.emplace_back();
        if (!in.readU32(records.back().key) || !readRecord(in, records.back())) return false;
    }
    return true;
}

// One table for the three keyed kinds; a later record with an equal key
// replaces the earlier one. An ordered map keeps lookups cheap whatever key
// values a file chooses.
class KeyTable {
public:
    enum class Kind { event, effect, shader };

    void enter(uint32_t key, Kind kind, size_t index) { table_[key] = Target{kind, index}; }

    size_t find(uint32_t key, Kind kind) const {
        if (key == 0) return ParsedDocument::noObject;
        auto found = table_.find(key);
        if (found == table_.end() || found->second.kind != kind) return ParsedDocument::noObject;
        return found->second.index;
    }

private:
    struct Target {
        Kind kind;
        size_t index;
    };
    std::map<uint32_t, Target> table_;
};

void resolveReferences(ParsedDocument& parsed) {
    using Kind = KeyTable::Kind;
    KeyTable table;
    for (size_t i = 0; i < parsed.events.size(); ++i)
        table.enter(parsed.events[i].key, Kind::event, i);
    for (size_t i = 0; i < parsed.effects.size(); ++i)
        table.enter(parsed.effects[i].key, Kind::effect, i);
    for (size_t i = 0; i < parsed.shaders.size(); ++i)
        table.enter(parsed.shaders[i].key, Kind::shader, i);

    for (ParsedDocument::Event& event : parsed.events)
        event.effect = table.find(event.effectKey, Kind::effect);
    for (ParsedDocument::Effect& effect : parsed.effects) {
        effect.effectInputs.clear();
        for (uint32_t key : effect.effectInputKeys)
            effect.effectInputs.push_back(table.find(key, Kind::effect));
        effect.shader = table.find(effect.shaderKey, Kind::shader);
    }
}

// The part of a known section this version read, for the hash of what it
// understood.
struct ReadPart {
    SectionTag tag;
    const unsigned char* bytes;
    size_t size;
};

// Kept to be written back: an unknown section whole, a known one's tail.
void keepSection(const Section& section, size_t read, ParsedDocument& out,
                 std::vector<ReadPart>& parts) {
    KeptSection kept;
    kept.tag = section.tag;
    kept.version = section.version;
    kept.known = read != SIZE_MAX;
    const size_t from = kept.known ? read : 0;
    kept.bytes.assign(section.body + from, section.body + section.length);
    // Only a later version's tail is ever judged by it.
    if (kept.known && section.version != 1) kept.readPart = hashBytes(hashStart, section.body, read);
    if (kept.known) parts.push_back(ReadPart{section.tag, section.body, read});
    out.kept.sections.push_back(std::move(kept));
}

// The name of a known section in reasons; null for a tag this reader does
// not know.
const char* knownSectionName(const SectionTag& tag) {
    if (tag == syncTracksTag) return "sync tracks";
    if (tag == musicInputsTag) return "music inputs";
    if (tag == endBeatTag) return "end beat";
    if (tag == tempoTag) return "tempo";
    return nullptr;
}

bool readKnownSection(const Section& section, ParsedDocument& out, std::string& reason,
                      size_t& read) {
    if (section.tag == syncTracksTag)
        return readSyncTracksSection(section, out.tracks, reason, &read);
    if (section.tag == endBeatTag) {
        float end = 0.0f;
        if (!readEndBeatSection(section, end, reason, &read)) return false;
        out.endBeat = end;
        return true;
    }
    if (section.tag == tempoTag) {
        Tempo tempo;
        if (!readTempoSection(section, tempo, reason, &read)) return false;
        out.tempo = tempo;
        return true;
    }
    StoredTextureInputs effects;
    for (const ParsedDocument::Effect& effect : out.effects)
        effects.push_back(effect.textureInputs);
    return readMusicInputsSection(section, effects, out.musicInputs, reason, &read);
}

// A "SYNC", "MUSC", "ENDB" or "TMPO" section into out, each read once; a section of
// a tag this reader does not know is a later writer's, passed over and kept.
// A failure's reason names its own context, so the context is cleared.
bool readSectionBody(const Section& section, ParsedDocument& out, std::vector<ReadPart>& parts,
                     Reader& in, std::string& context) {
    const char* name = knownSectionName(section.tag);
    if (!name) return keepSection(section, SIZE_MAX, out, parts), true;
    std::string reason = std::string(name) + ": a second section of them";
    const bool again = std::any_of(parts.begin(), parts.end(),
                                   [&](const ReadPart& part) { return part.tag == section.tag; });
    size_t read = 0;
    if (!again && readKnownSection(section, out, reason, read))
        return keepSection(section, read, out, parts), true;
    context.clear();
    in.fail(reason);
    return false;
}

// What an unknown section that is not safe to copy is judged by: the
// record's bytes (the first recordSize of data) and the known parts read.
void hashUnderstood(const unsigned char* data, size_t recordSize,
                    const std::vector<ReadPart>& parts, KeptSections& kept) {
    const bool needed = std::any_of(kept.sections.begin(), kept.sections.end(),
                                    [](const KeptSection& section) {
                                        return !section.known && !safeToCopy(section.tag);
                                    });
    if (!needed) return;
    uint64_t hash = hashBytes(hashStart, data, recordSize);
    for (const ReadPart& part : parts) hash = hashKnownPart(hash, part.tag, part.bytes, part.size);
    kept.understood = hash;
}

// The sections, when the bytes after the record start with their signature;
// they then run to the end of the file.
bool readSections(Reader& in, const unsigned char* data, ParsedDocument& out,
                  std::string& context) {
    context = "sections";
    const size_t recordSize = in.position();
    if (!startSections(in)) return true;
    if (in.remaining() == 0) in.fail("the signature is followed by no section");
    std::vector<ReadPart> parts;
    while (!in.failed() && in.remaining() > 0) {
        Section section;
        context = "sections";
        if (!readSection(in, section) || !readSectionBody(section, out, parts, in, context))
            break;
    }
    if (in.failed()) return false;
    hashUnderstood(data, recordSize, parts, out.kept);
    return true;
}

}  // namespace

namespace {
bool readDocument(Reader& in, const void* data, ParsedDocument& out, std::string& context) {
    bool ok = readKeyedRecords(in, out.events, eventMinBytes, "event", "events", readEventRecord,
                               context) &&
              readKeyedRecords(in, out.effects, effectMinBytes, "effect", "effects",
                               readEffectRecord, context) &&
              readKeyedRecords(in, out.shaders, shaderMinBytes, "shader program", "shader programs",
                               readShaderRecord, context);
    if (ok) {
        uint32_t count = 0;
        context = "texture count";
        ok = in.readCount(count, textureMinBytes, "textures");
        for (uint32_t i = 0; ok && i < count; ++i) {
            context = "texture " + std::to_string(i + 1) + " of " + std::to_string(count);
            out.textures.emplace_back();
            ok = readTextureRecord(in, out.textures.back());
        }
    }
    if (!ok) return false;
    context = "music";
    return readBytes(in, out.music) &&
           readSections(in, static_cast<const unsigned char*>(data), out, context);
}
}  // namespace

bool parseDocument(const void* data, size_t size, ParsedDocument& out, std::string& reason) {
    out = ParsedDocument();
    Reader in(data, size);
    std::string context;
    bool ok = false;
    // What the bytes may hold can still be more than the process may have:
    // a refused file, like a damaged one, once what was read is let go.
    try {
        ok = readDocument(in, data, out, context);
    } catch (const std::bad_alloc&) {
        out = ParsedDocument();
        reason = "not enough memory for " + (context.empty() ? std::string("the events") : context);
        return false;
    }
    if (!ok) {
        const std::string error = in.error().empty() ? "unreadable" : in.error();
        reason = context.empty() ? error : context + ": " + error;
        out = ParsedDocument();
        return false;
    }
    out.documentSize = in.position();
    resolveReferences(out);
    return true;
}

// Reading and writing whole document files: key numbering for the writer,
// reading a stream into its parse, a Demo's records handed to the encoder,
// and writing a document to a named file. The parsing step lives in
// DocumentParser.cpp, the encoder in DocumentEncoder.cpp; building a Demo
// from a parse needs GL and lives in render/DocumentBuild.cpp.
#include "document/DocumentFile.h"
#include <iterator>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <new>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/DocumentEncoder.h"
#include "document/Files.h"
#include "document/MemoryBudget.h"
#include "document/SafeWrite.h"
#include "document/ShaderProgram.h"
#include "document/Texture.h"

DocumentKeys::DocumentKeys(const Demo& demo) : textureIds_(demo.textures.pointers()) {
    // Effects are numbered with everything else before any record is written,
    // because events, written first, refer to them. An object listed twice
    // keeps its first key.
    uint32_t next = 1;
    for (const Event* event : demo.events) keys_.emplace(event, next++);
    for (const Effect* effect : demo.effects) keys_.emplace(effect, next++);
    for (const ShaderProgram* shader : demo.shaders) keys_.emplace(shader, next++);
}

uint32_t DocumentKeys::keyOf(const void* object) const {
    if (!object) return 0;
    auto found = keys_.find(object);
    return found == keys_.end() ? 0 : found->second;
}

namespace {

void report(const char* action, const char* fileName, const std::string& why, std::string* reason) {
    std::printf("Cannot %s %s: %s\n", action, fileName, why.c_str());
    std::fflush(stdout);
    if (reason) *reason = why;
}

// Reads and parses what the stream holds; false with the reason.
bool parseStream(FILE* file, ParsedDocument& out, std::string& why) {
    std::vector<unsigned char> bytes;
    try {
        bytes = readStream(file);
    } catch (const std::bad_alloc&) {
        return why = "not enough memory for the file's bytes", false;
    }
    if (std::ferror(file)) return why = "the file could not be read to its end", false;
    return parseDocument(bytes.data(), bytes.size(), out, why);
}

// The file's bytes, its parse and the GL objects built from it are all held
// at once, so a file past the whole budget can never be taken.
std::string sizeRefusal(FILE* file, const MemoryBudget& budget) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0) return std::strerror(errno);
    const size_t limit = budget.limit();
    if (uint64_t(info.st_size) <= limit) return "";
    return "the file holds " + std::to_string(info.st_size) + " bytes, more than the memory " +
           "budget of " + std::to_string(limit) + " bytes (TARVIK_MEMORY_BUDGET_MB sets it)";
}
}  // namespace

bool readParsedDocument(FILE* file, const char* fileName, ParsedDocument& out,
                        std::string* reason) {
    out = ParsedDocument();
    std::string why = "the file is not open";
    if (file && parseStream(file, out, why)) return true;
    report("read", fileName, why, reason);
    return false;
}

bool readParsedDocumentFile(const char* fileName, const MemoryBudget& budget,
                            ParsedDocument& out, std::string* reason, UnopenedFile unopened) {
    out = ParsedDocument();
    std::string why;
    bool opened = false;
    FILE* file = openRegularFile(fileName, &why, &opened);
    if (file) why = sizeRefusal(file, budget);
    if (!file || !why.empty()) {
        if (file) std::fclose(file);
        const bool quiet = unopened == UnopenedFile::Silent ||
                           (!opened && unopened == UnopenedFile::Quiet);
        if (!quiet) report("read", fileName, why, reason);
        else if (reason) *reason = why;
        return false;
    }
    const bool parsed = parseStream(file, out, why);
    std::fclose(file);
    if (parsed) return true;
    if (unopened != UnopenedFile::Silent) report("read", fileName, why, reason);
    else if (reason) *reason = why;
    return false;
}

bool writeDocument(Demo& demo, const char* fileName, std::string* reason) {
    std::string why;
    const bool written = writeFileSafely(fileName, [&demo](FILE* file) {
        encodeDocument(demo, file);
        return true;
    }, why);
    if (!written) report("write", fileName, why, reason);
    return written;
}

namespace {
ParsedDocument::Effect effectRecord(const Effect& effect, const DocumentKeys& keys) {
    ParsedDocument::Effect record;
    record.key = keys.keyOf(&effect);
    for (const TextureInput& input : effect.textureInputs)
        record.textureInputs.push_back(keys.textureIdOf(input));
    for (const Effect* input : effect.effectInputs)
        record.effectInputKeys.push_back(keys.keyOf(input));
    record.effectInputs.assign(effect.effectInputs.size(), ParsedDocument::noObject);
    record.shaderKey = keys.keyOf(effect.shader);
    record.name = effect.name;
    record.feedback = effect.feedback;
    return record;
}

ByteSpan spanOf(const ByteBuffer* buffer) {
    return buffer ? ByteSpan{buffer->bytes, buffer->size} : ByteSpan{};
}

// The texture inputs that take the music, by effect and position.
std::vector<MusicInputEntry> musicInputsOf(const Demo& demo) {
    std::vector<MusicInputEntry> entries;
    for (size_t e = 0; e < demo.effects.size(); ++e) {
        uint32_t i = 0;
        for (const TextureInput& input : demo.effects[e]->textureInputs) {
            if (input.kind == TextureInputKind::Music) entries.push_back({uint32_t(e), i});
            ++i;
        }
    }
    return entries;
}

// Everything of the file but the images and the music, which the encoder
// reads from the demo in place. Only keys are set: the encoder reads no index.
ParsedDocument recordsOf(const Demo& demo) {
    const DocumentKeys keys(demo);
    ParsedDocument image;
    for (const Event* event : demo.events)
        image.events.push_back({keys.keyOf(event), keys.keyOf(event->effect), event->start,
                                event->end, event->name, ParsedDocument::noObject});
    for (const Effect* effect : demo.effects) image.effects.push_back(effectRecord(*effect, keys));
    for (const ShaderProgram* shader : demo.shaders)
        image.shaders.push_back({keys.keyOf(shader), shader->vertexPath, shader->vertexSource,
                                 shader->fragmentPath, shader->fragmentSource});
    for (const Texture* texture : demo.textures) image.textures.push_back({texture->name, {}});
    for (const SyncTrack* track : demo.tracks)
        image.tracks.push_back({track->name(), track->keys()});
    image.musicInputs = musicInputsOf(demo);
    image.endBeat = demo.end;
    image.tempo = demo.tempo;
    image.kept = demo.kept;
    return image;
}
}  // namespace

void encodeDocument(const Demo& demo, FILE* file) {
    BulkBytes bulk;
    for (const Texture* texture : demo.textures) bulk.images.push_back(spanOf(texture->image.get()));
    bulk.music = spanOf(demo.music.get());
    encodeRecords(recordsOf(demo), bulk, file);
}

namespace {

// A ByteBuffer of the bytes; never hands a null pointer to the copy.
ByteBuffer* newByteBuffer(const std::vector<unsigned char>& bytes) {
    static const unsigned char nothing = 0;
    return new ByteBuffer(bytes.empty() ? &nothing : bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

// Events, effects, shader programs and textures first, then the references
// between them, once every object exists.
std::unique_ptr<Demo> buildDocument(const ParsedDocument& parsed) {
    auto demo = std::make_unique<Demo>();
    for (const ParsedDocument::Event& record : parsed.events)
        demo->events.push_back(new Event(record.name, nullptr, record.start, record.end));
    for (const ParsedDocument::Effect& record : parsed.effects) {
        Effect* effect = demo->effects.push_back(
            new Effect(record.name, nullptr, nullptr, nullptr, record.feedback));
        for (uint32_t number : record.textureInputs)
            effect->textureInputs.push_back(TextureInput::bare(number));
    }
    for (const ParsedDocument::ShaderProgram& record : parsed.shaders)
        demo->shaders.push_back(new ShaderProgram(record.vertexPath, record.vertexSource,
                                                  record.fragmentPath, record.fragmentSource));
    for (const ParsedDocument::Texture& record : parsed.textures)
        demo->textures.push_back(new Texture(record.name, newByteBuffer(record.image)));
    demo->music.reset(newByteBuffer(parsed.music));
    for (const MusicInputEntry& entry : parsed.musicInputs)
        *std::next(demo->effects[entry.effect]->textureInputs.begin(), entry.input) =
            TextureInput::ofMusic();
    for (const StoredTrack& record : parsed.tracks)
        demo->tracks.insert(demo->tracks.size(), std::make_unique<SyncTrack>(record.name))
            ->setKeys(record.keys);
    demo->end = parsed.endBeat;
    demo->tempo = parsed.tempo;
    demo->kept = parsed.kept;

    auto effectAt = [&](size_t index) {
        return index == ParsedDocument::noObject ? nullptr : demo->effects[index];
    };
    for (size_t i = 0; i < parsed.events.size(); ++i)
        demo->events[i]->effect = effectAt(parsed.events[i].effect);
    for (size_t i = 0; i < parsed.effects.size(); ++i) {
        const ParsedDocument::Effect& record = parsed.effects[i];
        Effect* effect = demo->effects[i];
        for (size_t input : record.effectInputs) effect->effectInputs.push_back(effectAt(input));
        if (record.shader != ParsedDocument::noObject) effect->shader = demo->shaders[record.shader];
    }
    return demo;
}

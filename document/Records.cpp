// The file records of the document classes: each write appends its record to
// the stream in the order the document file lays it out.
//
// Records refer to effects and shader programs by key. Demo::write numbers
// every written object before the first record goes out and hands that
// numbering to each record that refers to others, so an event or effect
// record can only be written with the keys of a document in hand; a
// reference to an object that the document does not write carries key 0.
// Texture inputs that name the document's own textures are written as the
// names those textures get when a process starts from the file.
#include <cstdio>
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Effect.h"
#include "document/Encoding.h"
#include "document/EndBeatSection.h"
#include "document/Event.h"
#include "document/RecordLayout.h"
#include "document/Sections.h"
#include "document/ShaderProgram.h"
#include "document/MusicInputsSection.h"
#include "document/SyncTracksSection.h"
#include "document/Texture.h"

void Demo::write(FILE* file) {
    writeRecord(file);
    writeSections(file);
}

void Demo::writeRecord(FILE* file) {
    const DocumentKeys keys(*this);

    writeU32(uint32_t(events.size()), file);
    for (Event* event : events) {
        writeU32(keys.keyOf(event), file);
        event->write(file, keys);
    }
    writeU32(uint32_t(effects.size()), file);
    for (Effect* effect : effects) {
        writeU32(keys.keyOf(effect), file);
        effect->write(file, keys);
    }
    writeU32(uint32_t(shaders.size()), file);
    for (ShaderProgram* shader : shaders) {
        writeU32(keys.keyOf(shader), file);
        shader->write(file);
    }
    writeU32(uint32_t(textures.size()), file);
    for (Texture* texture : textures) texture->write(file);
    if (music)
        music->write(file);
    else
        writeBlock(nullptr, 0, file);
}

namespace {
ssize_t hashWritten(void* hash, const char* bytes, size_t size) {
    *static_cast<uint64_t*>(hash) = hashBytes(*static_cast<uint64_t*>(hash), bytes, size);
    return static_cast<ssize_t>(size);
}
}  // namespace

// Nothing at all for a document without tracks, music inputs or an end
// beat of its own, unless its
// file had sections: its bytes stay what every reader of the plain record
// expects.
void Demo::writeSections(FILE* file) {
    std::vector<MusicInputEntry> music;
    for (size_t e = 0; e < effects.size(); ++e) {
        uint32_t i = 0;
        for (const TextureInput& input : effects[e]->textureInputs) {
            if (input.music) music.push_back({uint32_t(e), i});
            ++i;
        }
    }
    // Written a second time, into the hash, only when a kept section
    // depends on the record.
    const auto recordHash = [this] {
        uint64_t hash = hashStart;
        cookie_io_functions_t functions{};
        functions.write = hashWritten;
        if (FILE* stream = fopencookie(&hash, "w", functions)) {
            writeRecord(stream);
            std::fclose(stream);
        }
        return hash;
    };
    std::vector<SectionOut> current = {syncTracksSection(tracks), musicInputsSection(music)};
    addEndBeatSection(current, end);
    const std::vector<SectionOut> sections =
        withKeptSections(std::move(current), kept, recordHash);
    if (sections.empty()) return;
    std::vector<unsigned char> bytes;
    appendSections(bytes, sections);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

void Event::write(FILE* file, const DocumentKeys& keys) const {
    FileSink out{file};
    putEventRecord(out, keys.keyOf(effect), start, end, name);
}

void Effect::write(FILE* file, const DocumentKeys& keys) const {
    std::vector<uint32_t> textureIds;
    for (const TextureInput& input : textureInputs) textureIds.push_back(keys.textureIdOf(input));
    std::vector<uint32_t> effectKeys;
    for (const Effect* input : effectInputs) effectKeys.push_back(keys.keyOf(input));
    FileSink out{file};
    putEffectRecord(out, textureIds, effectKeys, keys.keyOf(shader), name, feedback);
}

void ShaderProgram::write(FILE* file) {
    FileSink out{file};
    putShaderRecord(out, vertexPath, vertexSource, fragmentPath, fragmentSource);
}

void Texture::write(FILE* file) {
    FileSink out{file};
    putTextureRecord(out, name, image ? image->bytes : nullptr, image ? image->size : 0);
}

// The file records of the document classes: each write appends its record to
// the stream in the order the document file lays it out.
//
// Records refer to effects and shader programs by key. Demo::write numbers
// every written object before the first record goes out and makes that
// numbering visible to the record writers for the duration of the write; a
// record written on its own, or a reference to an object that is not written,
// carries key 0. Texture inputs that name the document's own textures are
// written as the names those textures get when a process starts from the file.
#include <cstdio>
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Effect.h"
#include "document/Encoding.h"
#include "document/Event.h"
#include "document/RecordLayout.h"
#include "document/ShaderProgram.h"
#include "document/Texture.h"

namespace {

const DocumentKeys* writingKeys = nullptr;

uint32_t keyOf(const void* object) { return writingKeys ? writingKeys->keyOf(object) : 0; }

// Installs the numbering of one document for the records written meanwhile.
class KeyScope {
public:
    explicit KeyScope(const DocumentKeys& keys) : previous_(writingKeys) { writingKeys = &keys; }
    ~KeyScope() { writingKeys = previous_; }
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

private:
    const DocumentKeys* previous_;
};

}  // namespace

void Demo::write(FILE* file) {
    DocumentKeys keys(*this);
    KeyScope scope(keys);

    writeU32(uint32_t(events.size()), file);
    for (Event* event : events) {
        writeU32(keys.keyOf(event), file);
        event->write(file);
    }
    writeU32(uint32_t(effects.size()), file);
    for (Effect* effect : effects) {
        writeU32(keys.keyOf(effect), file);
        effect->write(file);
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

void Event::write(FILE* file) {
    FileSink out{file};
    putEventRecord(out, keyOf(effect), start, end, name);
}

void Effect::write(FILE* file) {
    std::vector<uint32_t> textureIds;
    for (uint32_t id : textureInputs)
        textureIds.push_back(writingKeys ? writingKeys->textureIdOf(id) : id);
    std::vector<uint32_t> effectKeys;
    for (Effect* input : effectInputs) effectKeys.push_back(keyOf(input));
    FileSink out{file};
    putEffectRecord(out, textureIds, effectKeys, keyOf(shader), name, feedback);
}

void ShaderProgram::write(FILE* file) {
    FileSink out{file};
    putShaderRecord(out, vertexPath, vertexSource, fragmentPath, fragmentSource);
}

void Texture::write(FILE* file) {
    FileSink out{file};
    putTextureRecord(out, name, image ? image->bytes : nullptr, image ? image->size : 0);
}

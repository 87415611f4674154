// Building a Demo from a parsed document: events, effects, shader programs
// and textures first, then the references between them, once every object
// exists. The GL side follows in loadDocument; texture inputs then refer to
// the textures they name.
#include "render/DocumentBuild.h"
#include "document/ByteBuffer.h"
#include "document/StoredTextureIds.h"

namespace {

// A ByteBuffer of the bytes; never hands a null pointer to the copy.
ByteBuffer* newByteBuffer(const std::vector<unsigned char>& bytes) {
    static const unsigned char nothing = 0;
    return new ByteBuffer(bytes.empty() ? &nothing : bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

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

LoadedDocument loadDocument(const ParsedDocument& parsed) {
    LoadedDocument loaded;
    loaded.demo = buildDocument(parsed);
    loaded.gl = std::make_unique<DocumentGl>(*loaded.demo);
    loadTextureInputs(*loaded.demo);
    return loaded;
}

LoadedDocument readDocument(FILE* file, const char* fileName, std::string* reason) {
    ParsedDocument parsed;
    if (!readParsedDocument(file, fileName, parsed, reason)) return LoadedDocument{};
    return loadDocument(parsed);
}

LoadedDocument readDocumentFile(const char* fileName, std::string* reason,
                                UnopenedFile unopened) {
    ParsedDocument parsed;
    if (!readParsedDocumentFile(fileName, parsed, reason, unopened)) return LoadedDocument{};
    return loadDocument(parsed);
}

// Building a Demo from a parsed document: events and effects first (no GL),
// then shader programs and textures in file order, then the references
// between them, once every object exists.
#include "render/DocumentBuild.h"
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "render/EffectDraw.h"

namespace {

// A ByteBuffer of the bytes; never hands a null pointer to the copy.
ByteBuffer* newByteBuffer(const std::vector<unsigned char>& bytes) {
    static const unsigned char nothing = 0;
    return new ByteBuffer(bytes.empty() ? &nothing : bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

Demo* buildDocument(const ParsedDocument& parsed) {
    Demo* demo = new Demo();
    for (const ParsedDocument::Event& record : parsed.events)
        demo->events.push_back(new Event(record.name, nullptr, record.start, record.end));
    for (const ParsedDocument::Effect& record : parsed.effects) {
        Effect* effect = new Effect(record.name, nullptr, 0, nullptr, record.feedback);
        effect->textureInputs.assign(record.textureInputs.begin(), record.textureInputs.end());
        demo->effects.push_back(effect);
    }
    for (const ParsedDocument::ShaderProgram& record : parsed.shaders)
        demo->shaders.push_back(new ShaderProgram(record.vertexPath, record.vertexSource,
                                                  record.fragmentPath, record.fragmentSource));
    for (const ParsedDocument::Texture& record : parsed.textures)
        demo->textures.push_back(new Texture(record.name, newByteBuffer(record.image)));
    demo->music = newByteBuffer(parsed.music);

    auto effectAt = [&](size_t index) {
        return index == ParsedDocument::noObject ? nullptr : demo->effects[index];
    };
    for (size_t i = 0; i < parsed.events.size(); ++i)
        demo->events[i]->effect = effectAt(parsed.events[i].effect);
    for (size_t i = 0; i < parsed.effects.size(); ++i) {
        const ParsedDocument::Effect& record = parsed.effects[i];
        Effect* effect = demo->effects[i];
        for (size_t input : record.effectInputs) effect->effectInputs.push_back(effectAt(input));
        if (record.shader != ParsedDocument::noObject) {
            effect->shader = demo->shaders[record.shader];
            setupQuad(*effect);
        }
    }
    return demo;
}

Demo* readDocument(FILE* file, const char* fileName, std::string* reason) {
    ParsedDocument parsed;
    if (!readParsedDocument(file, fileName, parsed, reason)) return nullptr;
    return buildDocument(parsed);
}

Demo* readDocumentFile(const char* fileName, std::string* reason, UnopenedFile unopened) {
    ParsedDocument parsed;
    if (!readParsedDocumentFile(fileName, parsed, reason, unopened)) return nullptr;
    return buildDocument(parsed);
}

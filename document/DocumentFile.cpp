// Reading and writing whole document files: key numbering for the writer,
// the building step (ParsedDocument to Demo, GL objects in file order) and
// the entry points that the start-up and the editor call. The parsing step
// lives in DocumentParser.cpp.
#include "document/DocumentFile.h"

#include <cerrno>
#include <cstring>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/Encoding.h"
#include "document/Event.h"
#include "document/Files.h"
#include "document/SafeWrite.h"
#include "document/ShaderProgram.h"
#include "document/Texture.h"

DocumentKeys::DocumentKeys(const Demo& demo) {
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

// A ByteBuffer of the bytes; never hands a null pointer to the copy.
ByteBuffer* newByteBuffer(const std::vector<unsigned char>& bytes) {
    static const unsigned char nothing = 0;
    return new ByteBuffer(bytes.empty() ? &nothing : bytes.data(), uint32_t(bytes.size()));
}

void report(const char* action, const char* fileName, const std::string& why, std::string* reason) {
    std::printf("Cannot %s %s: %s\n", action, fileName, why.c_str());
    std::fflush(stdout);
    if (reason) *reason = why;
}

}  // namespace

Demo* buildDocument(const ParsedDocument& parsed) {
    Demo* demo = new Demo();
    // Events and effects first: they need no GL. Their references are filled
    // in once every object exists.
    for (const ParsedDocument::Event& record : parsed.events)
        demo->events.push_back(new Event(record.name, nullptr, record.start, record.end));
    for (const ParsedDocument::Effect& record : parsed.effects) {
        Effect* effect = new Effect(record.name, nullptr, 0, nullptr, record.feedback);
        effect->textureInputs.assign(record.textureInputs.begin(), record.textureInputs.end());
        demo->effects.push_back(effect);
    }
    // Shaders compile and textures upload in file order, so the textures get
    // the names a process started from the same file gave them.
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
            effect->setupQuad();
        }
    }
    return demo;
}

Demo* readDocument(FILE* file, const char* fileName, std::string* reason) {
    if (!file) {
        report("read", fileName, "the file is not open", reason);
        return nullptr;
    }
    std::vector<unsigned char> bytes = readStream(file);
    if (std::ferror(file)) {
        report("read", fileName, "the file could not be read to its end", reason);
        return nullptr;
    }
    ParsedDocument parsed;
    std::string why;
    if (!parseDocument(bytes.data(), bytes.size(), parsed, why)) {
        report("read", fileName, why, reason);
        return nullptr;
    }
    bytes = std::vector<unsigned char>();
    return buildDocument(parsed);
}

Demo* readDocumentFile(const char* fileName, std::string* reason, UnopenedFile unopened) {
    std::string why;
    bool opened = false;
    FILE* file = openRegularFile(fileName, &why, &opened);
    if (!file) {
        if (opened || unopened == UnopenedFile::Report) report("read", fileName, why, reason);
        else if (reason) *reason = why;
        return nullptr;
    }
    Demo* demo = readDocument(file, fileName, reason);
    std::fclose(file);
    return demo;
}

bool writeDocument(Demo* demo, const char* fileName, std::string* reason) {
    std::string why;
    const bool written = writeFileSafely(fileName, [demo](FILE* file) {
        demo->write(file);
        return true;
    }, why);
    if (!written) report("write", fileName, why, reason);
    return written;
}

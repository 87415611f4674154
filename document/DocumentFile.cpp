// Reading and writing whole document files: key numbering for the writer,
// reading a stream into its parse, and writing a document to a named file.
// The parsing step lives in DocumentParser.cpp; building a Demo from a parse
// needs GL and lives in render/DocumentBuild.cpp.
#include "document/DocumentFile.h"

#include <cerrno>
#include <cstring>
#include "document/Demo.h"
#include "document/Files.h"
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

}  // namespace

bool readParsedDocument(FILE* file, const char* fileName, ParsedDocument& out,
                        std::string* reason) {
    out = ParsedDocument();
    if (!file) {
        report("read", fileName, "the file is not open", reason);
        return false;
    }
    const std::vector<unsigned char> bytes = readStream(file);
    if (std::ferror(file)) {
        report("read", fileName, "the file could not be read to its end", reason);
        return false;
    }
    std::string why;
    if (!parseDocument(bytes.data(), bytes.size(), out, why)) {
        report("read", fileName, why, reason);
        return false;
    }
    return true;
}

bool readParsedDocumentFile(const char* fileName, ParsedDocument& out, std::string* reason,
                            UnopenedFile unopened) {
    std::string why;
    bool opened = false;
    FILE* file = openRegularFile(fileName, &why, &opened);
    if (!file) {
        if (opened || unopened == UnopenedFile::Report) report("read", fileName, why, reason);
        else if (reason) *reason = why;
        return false;
    }
    const bool parsed = readParsedDocument(file, fileName, out, reason);
    std::fclose(file);
    return parsed;
}

bool writeDocument(Demo& demo, const char* fileName, std::string* reason) {
    std::string why;
    const bool written = writeFileSafely(fileName, [&demo](FILE* file) {
        demo.write(file);
        return true;
    }, why);
    if (!written) report("write", fileName, why, reason);
    return written;
}

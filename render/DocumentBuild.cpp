// A parsed document with its GL side: the Demo (document/DocumentFile.h)
// first, then its DocumentGl; texture inputs then refer to the textures they
// name.
#include "render/DocumentBuild.h"
#include <cstdio>
#include <new>
#include "document/StoredTextureIds.h"

LoadedDocument loadDocument(const ParsedDocument& parsed, MemoryBudget& memory) {
    LoadedDocument loaded;
    loaded.demo = buildDocument(parsed);
    loaded.gl = std::make_unique<DocumentGl>(*loaded.demo, memory);
    loadTextureInputs(*loaded.demo);
    return loaded;
}

namespace {
// A parse whose document, images or GL side do not fit in memory is refused
// like a damaged file: one line, and whatever was made of it let go.
LoadedDocument loadOrRefuse(ParsedDocument& parsed, MemoryBudget& memory, const char* fileName,
                            std::string* reason, UnopenedFile unopened) {
    try {
        return loadDocument(parsed, memory);
    } catch (const std::bad_alloc&) {
        parsed = ParsedDocument();
        const std::string why = "not enough memory for its objects, images and sync tracks";
        if (unopened != UnopenedFile::Silent)
            std::printf("Cannot read %s: %s\n", fileName, why.c_str());
        if (reason) *reason = why;
        return LoadedDocument{};
    }
}
}  // namespace

LoadedDocument readDocument(FILE* file, const char* fileName, MemoryBudget& memory,
                            std::string* reason) {
    ParsedDocument parsed;
    if (!readParsedDocument(file, fileName, parsed, reason)) return LoadedDocument{};
    return loadOrRefuse(parsed, memory, fileName, reason, UnopenedFile::Report);
}

LoadedDocument readDocumentFile(const char* fileName, MemoryBudget& memory, std::string* reason,
                                UnopenedFile unopened) {
    ParsedDocument parsed;
    if (!readParsedDocumentFile(fileName, memory, parsed, reason, unopened))
        return LoadedDocument{};
    return loadOrRefuse(parsed, memory, fileName, reason, unopened);
}

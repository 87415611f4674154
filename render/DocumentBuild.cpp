// A parsed document with its GL side: the Demo (document/DocumentFile.h)
// first, then its DocumentGl; texture inputs then refer to the textures they
// name.
#include "render/DocumentBuild.h"
#include "document/StoredTextureIds.h"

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

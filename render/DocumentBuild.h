// The building step of reading a document file: a parsed document (see
// document/DocumentFile.h) becomes a Demo, and its DocumentGl builds the GL
// side, textures first in file order, so textures get the names a process
// started from the same file gave them; texture inputs then refer to the
// document's textures. Its GL side reserves from the memory budget it is
// given, which must outlive it. Needs a current GL context.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "render/DocumentGl.h"

// A document with its GL side. The GL side goes first when both go.
struct LoadedDocument {
    std::unique_ptr<Demo> demo;
    std::unique_ptr<DocumentGl> gl;

    explicit operator bool() const { return demo != nullptr; }
};

// The Demo of a parse with its GL side, texture inputs resolved.
LoadedDocument loadDocument(const ParsedDocument& parsed, MemoryBudget& memory);

// Reads, parses and builds a whole document from an open stream. On failure
// prints one line naming the file and the reason, stores the reason when
// asked, and returns an empty LoadedDocument; nothing of the file is kept.
LoadedDocument readDocument(FILE* file, const char* fileName, MemoryBudget& memory,
                            std::string* reason = nullptr);

// Reads the named document file: the one way to read a document from disk,
// for the start-up and for the editor's Load. Only a regular file is read,
// checked before reading and without blocking. On failure prints one line
// "Cannot read NAME: reason", stores the reason when asked, and returns an
// empty LoadedDocument.
LoadedDocument readDocumentFile(const char* fileName, MemoryBudget& memory,
                                std::string* reason = nullptr,
                                UnopenedFile unopened = UnopenedFile::Report);

// The building step of reading a document file: a parsed document (see
// document/DocumentFile.h) becomes a Demo with its GL objects, shader programs
// compiled and textures uploaded in file order, so textures get the names a
// process started from the same file gave them. Needs a current GL context.
#pragma once
#include <cstdio>
#include <string>
#include "document/DocumentFile.h"

struct Demo;

// A new Demo from a successful parse.
Demo* buildDocument(const ParsedDocument& parsed);

// Reads, parses and builds a whole document from an open stream. On failure
// prints one line naming the file and the reason, stores the reason when
// asked, and returns nullptr; nothing of the file is kept.
Demo* readDocument(FILE* file, const char* fileName, std::string* reason = nullptr);

// Reads the named document file: the one way to read a document from disk,
// for the start-up and for the editor's Load. Only a regular file is read,
// checked before reading and without blocking. On failure prints one line
// "Cannot read NAME: reason", stores the reason when asked, and returns
// nullptr.
Demo* readDocumentFile(const char* fileName, std::string* reason = nullptr,
                       UnopenedFile unopened = UnopenedFile::Report);

// Whole-file read and write, and the one place where a stored path
// ("resources\x", backslash-separated as documents keep it) becomes a path
// the platform can open.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

std::string platformPath(const std::string& storedPath);

// fopen through platformPath.
FILE* openFile(const std::string& storedPath, const char* mode);

// Reads a whole file into a malloc block (one spare byte, unset) that the
// caller frees. On failure returns nullptr and sets size to 0. An empty file
// gives a non-null block and size 0.
void* readFileBytes(const std::string& path, uint32_t* size);

// Creates or truncates the file and writes the bytes; false when the file
// cannot be opened or fully written.
bool writeFileBytes(const std::string& path, const void* bytes, uint32_t size);

// Reads what a stream holds from its current position to its end, in chunks,
// so memory follows the bytes that exist rather than any stored length.
std::vector<unsigned char> readStream(FILE* file);

// Whole-file read and write, and the one place where a stored path
// ("resources\x", backslash-separated as documents keep it) becomes a path
// the platform can open.
//
// Everything the program reads from disk comes through openRegularFile:
// only a regular file is read. A FIFO, a device (a symlink to /dev/zero), a
// directory or a socket is refused before a byte is read, and looking at it
// never blocks, so no name can hang start-up or make a read without end.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

std::string platformPath(const std::string& storedPath);

// fopen through platformPath.
FILE* openFile(const std::string& storedPath, const char* mode);

// Opens a platform path for binary reading when it names a regular file.
// On failure returns nullptr and stores the reason (when asked). *opened
// (when asked) tells a name that was opened and then refused apart from one
// that could not be opened at all, such as a missing file.
FILE* openRegularFile(const std::string& path, std::string* reason, bool* opened = nullptr);

// Reads a whole regular file, named by a stored path, into a malloc block
// (one spare byte, unset) that the caller frees. On failure returns nullptr,
// sets size to 0 and stores the reason (when asked). An empty file gives a
// non-null block and size 0.
void* readFileBytes(const std::string& path, uint32_t* size, std::string* reason = nullptr);

// readFileBytes for a reader that takes at most limit bytes: a larger file
// is refused before it is read.
void* readFileBytesUpTo(const std::string& path, uint32_t limit, uint32_t* size,
                        std::string* reason = nullptr);

// Creates or truncates the file and writes the bytes; false when the file
// cannot be opened or fully written.
bool writeFileBytes(const std::string& path, const void* bytes, uint32_t size);

// Reads what a stream holds from its current position to its end, in chunks,
// so memory follows the bytes that exist rather than any stored length.
std::vector<unsigned char> readStream(FILE* file);

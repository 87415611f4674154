// Whole-file operations. Failures are visible to the caller: no block and
// size 0 for a read, false for a write.
#include "document/Files.h"
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

std::string platformPath(const std::string& storedPath) {
    std::string path = storedPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

FILE* openFile(const std::string& storedPath, const char* mode) {
    return std::fopen(platformPath(storedPath).c_str(), mode);
}

void* readFileBytes(const std::string& path, uint32_t* size) {
    *size = 0;
    FILE* file = openFile(path, "rb");
    if (!file) return nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // A directory opens on Linux but has no readable length; files of 4 GiB
    // and more cannot be described by a 32-bit size.
    if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFFEul) {
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    void* block = std::malloc(static_cast<size_t>(length) + 1);
    if (!block) {
        std::fclose(file);
        return nullptr;
    }
    const size_t got = std::fread(block, 1, static_cast<size_t>(length), file);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError || got != static_cast<size_t>(length)) {
        std::free(block);
        return nullptr;
    }
    *size = static_cast<uint32_t>(length);
    return block;
}

bool writeFileBytes(const std::string& path, const void* bytes, uint32_t size) {
    FILE* file = openFile(path, "wb");
    if (!file) return false;
    const size_t put = size > 0 ? std::fwrite(bytes, 1, size, file) : 0;
    const bool closed = std::fclose(file) == 0;
    return closed && put == size;
}

std::vector<unsigned char> readStream(FILE* file) {
    std::vector<unsigned char> bytes;
    // A regular file tells how much is left, so the bytes land in one block
    // instead of a chain of growing copies; what is kept still follows what
    // the stream really yields.
    struct stat info;
    const long here = std::ftell(file);
    if (here >= 0 && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size > here)
        bytes.reserve(static_cast<size_t>(info.st_size - here));
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

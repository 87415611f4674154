// Whole-file operations. Failures are visible to the caller: no block and
// size 0 for a read, false for a write. Reads open the name without waiting
// (O_NONBLOCK), look at what was opened with fstat, and read only a regular
// file, and only as many bytes as it had when it was opened.
#include "document/Files.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void fail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
}

std::string notRegular(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "something";
    return std::string(kind) + ", not a regular file";
}

// A descriptor in blocking mode on a regular file, or -1 with the reason.
// O_NONBLOCK only matters for the open itself: a FIFO without a writer would
// otherwise wait for one. On a regular file it changes nothing, and it is
// cleared so a stream over the descriptor behaves as usual.
int openRegularDescriptor(const std::string& path, struct stat* info, std::string* reason,
                          bool* opened) {
    if (opened) *opened = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(reason, std::strerror(errno));
        return -1;
    }
    if (opened) *opened = true;
    if (fstat(fd, info) != 0) {
        fail(reason, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info->st_mode)) {
        fail(reason, notRegular(info->st_mode));
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads exactly length bytes; false when the file ends early or fails.
bool readAll(int fd, unsigned char* into, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd, into + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

}  // namespace

std::string platformPath(const std::string& storedPath) {
    std::string path = storedPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

FILE* openFile(const std::string& storedPath, const char* mode) {
    return std::fopen(platformPath(storedPath).c_str(), mode);
}

FILE* openRegularFile(const std::string& path, std::string* reason, bool* opened) {
    struct stat info;
    const int fd = openRegularDescriptor(path, &info, reason, opened);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        fail(reason, std::strerror(errno));
        ::close(fd);
    }
    return file;
}

void* readFileBytesUpTo(const std::string& path, uint32_t limit, uint32_t* size,
                        std::string* reason) {
    *size = 0;
    struct stat info;
    const int fd = openRegularDescriptor(platformPath(path), &info, reason, nullptr);
    if (fd < 0) return nullptr;
    const uint64_t length = uint64_t(info.st_size);
    if (length > limit) {
        fail(reason, "the file holds " + std::to_string(length) + " bytes, more than the " +
                         std::to_string(limit) + " that can be taken");
        ::close(fd);
        return nullptr;
    }
    void* block = std::malloc(size_t(length) + 1);
    const bool complete = block && readAll(fd, static_cast<unsigned char*>(block), length);
    ::close(fd);
    if (!complete) {
        fail(reason, block ? "the file could not be read to its end" : "out of memory");
        std::free(block);
        return nullptr;
    }
    *size = uint32_t(length);
    return block;
}

void* readFileBytes(const std::string& path, uint32_t* size, std::string* reason) {
    // Sizes are 32-bit wherever a file's bytes go.
    return readFileBytesUpTo(path, 0xFFFFFFFEu, size, reason);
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

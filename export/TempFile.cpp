// Temporary files beside their final name, made with mkstemp so a name that
// already exists (a file, a link planted by someone else) is never reused.
#include "export/TempFile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
}  // namespace

std::string writeError(const std::string& name) {
    return "Cannot write " + name + ": " + std::strerror(errno);
}

bool createTempBeside(const std::string& finalPath, std::string& tempPath, std::string& error) {
    std::string name = finalPath + ".partXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return error = writeError(finalPath), false;
    // mkstemp makes the file private; the result should look like any new file.
    fchmod(fd, newFileMode());
    close(fd);
    tempPath = name;
    return true;
}

namespace {
bool flushToDisk(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    return synced;
}
}  // namespace

bool commitTemp(const std::string& tempPath, const std::string& finalPath, bool sync,
                std::string& error) {
    if ((sync && !flushToDisk(tempPath)) || std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        error = writeError(finalPath);
        std::remove(tempPath.c_str());
        return false;
    }
    return true;
}

// The temporary file is named in the target's own directory (a rename only
// replaces atomically within one file system), with a short fixed prefix so
// a target name near the length limit still leaves room for it. It takes the
// old file's permissions, or those a new file would get.
#include "document/SafeWrite.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A symbolic link is followed to the file it names, so the link survives.
std::string resolvedTarget(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

mode_t modeForNewFile(const std::string& target) {
    struct stat info;
    if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool fail(std::string& reason, const char* why) {
    reason = why;
    return false;
}

// Fills, flushes and syncs the open temporary file, then closes it.
bool writeTemporary(int fd, const std::function<bool(FILE*)>& fill, std::string& reason) {
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        return fail(reason, std::strerror(error));
    }
    const bool filled = fill(file);
    const int fillError = std::ferror(file) ? errno : 0;
    const bool flushed = filled && !fillError && std::fflush(file) == 0;
    const int flushError = errno;
    const bool synced = flushed && fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = std::fclose(file) == 0;
    if (fillError) return fail(reason, std::strerror(fillError));
    if (!filled) return fail(reason, "the file could not be written completely");
    if (!flushed) return fail(reason, std::strerror(flushError));
    if (!synced) return fail(reason, std::strerror(syncError));
    if (!closed) return fail(reason, "the file could not be written completely");
    return true;
}

}  // namespace

void syncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool writeFileSafely(const std::string& path, const std::function<bool(FILE*)>& fill,
                     std::string& reason) {
    if (path.empty()) return fail(reason, std::strerror(ENOENT));
    const std::string target = resolvedTarget(path);
    // What a plain open for writing would refuse is refused here too, and
    // only a regular file is ever replaced.
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return fail(reason, "not a regular file");
        if (access(target.c_str(), W_OK) != 0) return fail(reason, std::strerror(errno));
    }
    const std::string directory = directoryOf(target);
    std::string temporary = directory + "/.tarvik-save-XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) return fail(reason, std::strerror(errno));
    fchmod(fd, modeForNewFile(target));
    if (!writeTemporary(fd, fill, reason)) {
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return fail(reason, std::strerror(error));
    }
    syncDirectory(directory);
    return true;
}

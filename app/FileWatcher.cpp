// The inotify side of following the document's files.
#include "app/FileWatcher.h"
#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include "document/Files.h"

namespace {
// Turns stored paths into directory watches and kernel events back into stored paths. watch()
// rebuilds files_ and changes only the directory watches that differ; settled() drains the queue,
// notes events for followed names in settle_ and maps the keys that have settled back to stored
// paths. Both directions build keys with keyOf, so an event's name can be looked up directly in
// files_.
const uint32_t watchedEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// The real path of a directory, or empty when there is none.
std::string realDirectory(const std::string& directory) {
    char resolved[PATH_MAX];
    if (!realpath(directory.c_str(), resolved)) return std::string();
    return resolved;
}

// A bare name gives ".", "/x" gives "/" and "a/x" gives "a", so the result is never empty for a
// file directly under the root.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string keyOf(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// What falls through the tests is a plain IN_MODIFY.
FileEvent eventOf(uint32_t mask) {
    if (mask & IN_CLOSE_WRITE) return FileEvent::Closed;
    if (mask & IN_MOVED_TO) return FileEvent::MovedIn;
    if (mask & IN_CREATE) return FileEvent::Created;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) return FileEvent::Removed;
    return FileEvent::Written;
}
}  // namespace

FileWatcher::FileWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0)
        std::printf("Cannot follow files on disk: %s\n", std::strerror(errno));
}

FileWatcher::~FileWatcher() {
    if (fd_ >= 0) close(fd_);
}

// Only the directory is resolved, so a file that does not exist yet still has a key, and a
// symbolic link is followed under its own name.
std::string FileWatcher::fileKey(const std::string& storedPath) {
    const std::string path = platformPath(storedPath);
    const std::string directory = realDirectory(directoryOf(path));
    return directory.empty() ? directory : keyOf(directory, nameOf(path));
}

// A directory that cannot be watched (the user's inotify watches used up)
// leaves its files unfollowed, and says so.
void FileWatcher::watchDirectory(const std::string& directory) {
    const int wd = inotify_add_watch(fd_, directory.c_str(), watchedEvents);
    if (wd >= 0)
        directories_[wd] = directory;
    else
        std::printf("Cannot follow the files in %s: %s\n", directory.c_str(), std::strerror(errno));
}

void FileWatcher::watch(const std::vector<std::string>& storedPaths) {
    if (fd_ < 0) return;
    // settle_ is left alone, so a change still settling survives a new list that names its file
    // again.
    files_.clear();
    std::set<std::string> wanted;
    for (const std::string& stored : storedPaths) {
        const std::string key = fileKey(stored);
        if (key.empty()) continue;
        files_[key].push_back(stored);
        wanted.insert(directoryOf(key));
    }
    for (auto entry = directories_.begin(); entry != directories_.end();) {
        // Erasing a kept directory from wanted leaves only the new ones for the last loop.
        // Watching /a and /b with /b and /c wanted: /a is dropped, /b stays, /c is added.
        if (wanted.erase(entry->second)) {
            ++entry;
            continue;
        }
        inotify_rm_watch(fd_, entry->first);
        entry = directories_.erase(entry);
    }
    for (const std::string& directory : wanted) watchDirectory(directory);
}

void FileWatcher::readEvents(uint32_t nowMs) {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue makes read fail and ends the loop.
        if (length <= 0) return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // len includes the name's padding. Stepping on here lets the continue below skip an
            // event safely.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events were lost: every file is looked at again.
            if (event->mask & IN_Q_OVERFLOW)
                for (const auto& file : files_) settle_.note(file.first, FileEvent::Closed, nowMs);
            const auto directory = directories_.find(event->wd);
            // An overflow record ends here, as its descriptor is -1, and so do events without a
            // name and those queued before their watch was removed.
            if (event->len == 0 || directory == directories_.end()) continue;
            const std::string key = keyOf(directory->second, event->name);
            if (files_.count(key)) settle_.note(key, eventOf(event->mask), nowMs);
        }
    }
}

std::vector<std::string> FileWatcher::settled(uint32_t nowMs) {
    if (fd_ < 0) return {};
    readEvents(nowMs);
    std::vector<std::string> stored;
    for (const std::string& key : settle_.takeSettled(nowMs)) {
        const auto found = files_.find(key);
        // The file may have left the list while its change was settling.
        if (found == files_.end()) continue;
        stored.insert(stored.end(), found->second.begin(), found->second.end());
    }
    return stored;
}

// The inotify side of following files: the watches on the files'
// directories, set again whenever a directory comes or goes.
#include "rules/FileWatcher.h"
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "document/Files.h"
#include "document/WritablePath.h"

namespace {
const uint32_t fileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// A watched directory that goes is heard of too (a deleted one also gets
// IN_IGNORED), and only a directory is ever watched.
const uint32_t directoryEvents = fileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
const uint32_t watchGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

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

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The directory itself when it is there, else its nearest parent that is.
std::string presentDirectory(std::string directory) {
    while (directory != "/" && !isDirectory(directory)) directory = directoryOf(directory);
    return directory;
}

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

std::string FileWatcher::fileKey(const std::string& storedPath) {
    const std::string path = platformPath(storedPath);
    const std::string directory = realPathOf(directoryOf(path));
    return directory.empty() ? directory : keyOf(directory, nameOf(path));
}

// A directory that cannot be watched for another reason than not being there
// (the user's inotify watches used up, no permission) leaves its files
// unfollowed, and says so once.
bool FileWatcher::addWatch(const std::string& directory) {
    const int wd = inotify_add_watch(fd_, directory.c_str(), directoryEvents);
    if (wd >= 0) {
        watches_[wd] = directory;
        reported_.erase(directory);
        return true;
    }
    if (errno != ENOENT && errno != ENOTDIR && reported_.insert(directory).second)
        std::printf("Cannot follow the files in %s: %s\n", directory.c_str(), std::strerror(errno));
    return false;
}

// Files written in a directory before it was watched were heard by no one.
void FileWatcher::noteFilesIn(const std::string& directory, uint32_t nowMs) {
    for (const auto& file : files_)
        if (directoryOf(file.first) == directory && exists(file.first))
            settle_.note(file.first, FileEvent::Closed, nowMs);
}

// Watches each wanted directory, or the nearest parent of one that is not
// there. A directory can come or go while this runs, so it goes round until
// what is watched matches what is there.
void FileWatcher::followDirectories(uint32_t nowMs) {
    const bool comingBack = directoriesChanged_;
    directoriesChanged_ = false;
    for (int round = 0; round < 8; ++round) {
        std::set<std::string> needed;
        for (const std::string& directory : wanted_) needed.insert(presentDirectory(directory));
        for (auto entry = watches_.begin(); entry != watches_.end();) {
            if (needed.erase(entry->second)) {
                ++entry;
                continue;
            }
            inotify_rm_watch(fd_, entry->first);
            entry = watches_.erase(entry);
        }
        if (needed.empty()) return;
        for (const std::string& directory : needed)
            if (addWatch(directory) && comingBack && wanted_.count(directory))
                noteFilesIn(directory, nowMs);
    }
}

void FileWatcher::watch(const std::vector<std::string>& storedPaths) {
    if (fd_ < 0) return;
    files_.clear();
    wanted_.clear();
    for (const std::string& stored : storedPaths) {
        const std::string key = fileKey(stored);
        if (key.empty()) continue;
        files_[key].push_back(stored);
        wanted_.insert(directoryOf(key));
    }
    directoriesChanged_ = false;
    followDirectories(0);
}

void FileWatcher::handle(int wd, uint32_t mask, const char* name, uint32_t nowMs) {
    // Events were lost: every file is looked at again.
    if (mask & IN_Q_OVERFLOW) {
        for (const auto& file : files_) settle_.note(file.first, FileEvent::Closed, nowMs);
        directoriesChanged_ = true;
        return;
    }
    const auto watched = watches_.find(wd);
    if (watched == watches_.end()) return;
    if (mask & watchGone) {
        // A moved directory keeps its watch under its new name: dropped.
        if (!(mask & IN_IGNORED)) inotify_rm_watch(fd_, wd);
        watches_.erase(watched);
        directoriesChanged_ = true;
        return;
    }
    if (mask & IN_ISDIR) directoriesChanged_ = true;
    if (!*name) return;
    const std::string key = keyOf(watched->second, name);
    if (files_.count(key)) settle_.note(key, eventOf(mask), nowMs);
}

void FileWatcher::readEvents(uint32_t nowMs) {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        if (length <= 0) return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            handle(event->wd, event->mask, event->len ? event->name : "", nowMs);
        }
    }
}

std::vector<std::string> FileWatcher::settled(uint32_t nowMs) {
    if (fd_ < 0) return {};
    readEvents(nowMs);
    if (directoriesChanged_) followDirectories(nowMs);
    std::vector<std::string> stored;
    for (const std::string& key : settle_.takeSettled(nowMs)) {
        const auto found = files_.find(key);
        if (found == files_.end()) continue;
        stored.insert(stored.end(), found->second.begin(), found->second.end());
    }
    return stored;
}

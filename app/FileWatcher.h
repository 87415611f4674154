// Hears about changes to a set of files through Linux's inotify, watching
// their directories rather than the files: an editor that saves by writing a
// new file and renaming it over the old one, or by deleting and creating it
// again, leaves a watch on the old file with nothing to report, while its
// directory sees every way a name gets new bytes. Events for other names in
// those directories are dropped as they are read.
//
// A file is known by its directory's real path and its own name, so two
// spellings of one file ("resources\x.frag", "./resources/x.frag") are one
// file; it is reported under every stored path that names it. Changes are
// reported once they settle (app/FileChanges.h). Reading never blocks: the
// frame loop polls once a frame.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "app/FileChanges.h"

class FileWatcher {
public:
    // A watcher that cannot start (no inotify) reports nothing; it says so
    // in one line.
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    bool active() const { return fd_ >= 0; }
    // Follows exactly these files (stored paths, as documents name them). A
    // file whose directory does not exist is not followed.
    void watch(const std::vector<std::string>& storedPaths);
    // Reads what has happened since the last call; the stored paths whose
    // files have settled by nowMs.
    std::vector<std::string> settled(uint32_t nowMs);
    // The key the files are known by (see above); empty when the directory
    // does not exist.
    static std::string fileKey(const std::string& storedPath);

private:
    void readEvents(uint32_t nowMs);
    void watchDirectory(const std::string& directory);

    int fd_ = -1;
    // Watch descriptor to the real path of its directory.
    std::map<int, std::string> directories_;
    // File key to the stored paths naming it.
    std::map<std::string, std::vector<std::string>> files_;
    ChangeSettle settle_;
};

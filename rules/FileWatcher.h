// Hears about changes to a set of files through Linux's inotify, watching
// their directories rather than the files: an editor that saves by writing a
// new file and renaming it over the old one, or by deleting and creating it
// again, leaves a watch on the old file with nothing to report, while its
// directory sees every way a name gets new bytes. Events for other names in
// those directories are dropped as they are read.
//
// A directory can go too (`rm -r resources; mkdir resources`, a rename, what
// a checkout or `rsync --delete` does): a watched directory that is deleted
// or moved away, or one that does not exist yet, is waited for by watching
// its nearest existing parent, and followed again once it is there. Its
// files are then looked at again, since they may have been written before
// the new directory was watched. A directory that cannot be watched at all
// (the user's inotify watches used up, no permission) is named in one line.
//
// A file is known by its directory's real path and its own name, so two
// spellings of one file ("resources\x.frag", "./resources/x.frag") are one
// file; it is reported under every stored path that names it. Changes are
// reported once they settle (rules/FileChanges.h). Reading never blocks: the
// frame loop polls once a frame.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "rules/FileChanges.h"

class FileWatcher {
public:
    // A watcher that cannot start (no inotify) reports nothing; it says so
    // in one line.
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    bool active() const { return fd_ >= 0; }
    // Follows exactly these files (stored paths, as documents name them),
    // whether or not they and their directories exist yet.
    void watch(const std::vector<std::string>& storedPaths);
    // Reads what has happened since the last call; the stored paths whose
    // files have settled by nowMs.
    std::vector<std::string> settled(uint32_t nowMs);
    // The key the files are known by (see above); empty when where the path
    // leads cannot be told.
    static std::string fileKey(const std::string& storedPath);

private:
    void readEvents(uint32_t nowMs);
    void handle(int wd, uint32_t mask, const char* name, uint32_t nowMs);
    void followDirectories(uint32_t nowMs);
    bool addWatch(const std::string& directory);
    void noteFilesIn(const std::string& directory, uint32_t nowMs);

    int fd_ = -1;
    // Watch descriptor to the real path of the directory it watches: a
    // followed directory, or the nearest existing parent of a missing one.
    std::map<int, std::string> watches_;
    // The directories of the files followed.
    std::set<std::string> wanted_;
    // Directories named in a line already, so a retry says nothing new.
    std::set<std::string> reported_;
    // A directory was made, removed or moved: the watches are set again.
    bool directoriesChanged_ = false;
    // File key to the stored paths naming it.
    std::map<std::string, std::vector<std::string>> files_;
    ChangeSettle settle_;
};

// The rules of following files on disk, apart from the watcher that hears
// about them (rules/FileWatcher.h): which files a document names, when a file
// that is being written has settled, and which bytes are the program's own
// (a shader editor Save) rather than another program's.
//
// Writes come in bursts: an editor writing a file in pieces, or truncating
// it first, or saving through a temporary file renamed over the old one; a
// `git checkout` touching many files at once. A file is taken once nothing
// has happened to it for settleMs. A file seen being modified is still open
// for writing until its close is heard, so it is not taken before, however
// long the writer pauses between pieces; a writer that never closes is given
// up on after openWriteMs, and the file is taken as it then is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Demo;

// The stored paths of the files a document reads from: both sources of every
// shader program and every texture's image, each once, in document order.
std::vector<std::string> documentFiles(const Demo& demo);

// What was heard about one file.
enum class FileEvent {
    Written,      // bytes written to it, or truncated: a writer has it open
    Created,      // made anew (its writer has it open, or a link was made)
    Closed,       // a writer closed it
    MovedIn,      // renamed over its name, whole
    Removed,      // deleted or renamed away
};

class ChangeSettle {
public:
    static constexpr uint32_t settleMs = 40;
    static constexpr uint32_t openWriteMs = 2000;

    void note(const std::string& file, FileEvent event, uint32_t nowMs);
    // The files settled by nowMs, each once, in name order; they are
    // forgotten until heard of again.
    std::vector<std::string> takeSettled(uint32_t nowMs);
    bool waiting() const { return !pending_.empty(); }

private:
    struct Pending {
        uint32_t lastMs = 0;
        bool open = false;
    };
    std::map<std::string, Pending> pending_;
};

// What the program itself last wrote to each file, by size and hash, so the
// change its own write causes on disk is told apart from another writer's.
class OwnWrites {
public:
    void wrote(const std::string& file, const std::string& bytes);
    // Whether file now holds exactly what the program last wrote there.
    bool holdsOwn(const std::string& file, const std::string& bytes) const;

private:
    struct Written {
        size_t size;
        uint64_t hash;
    };
    std::map<std::string, Written> written_;
};

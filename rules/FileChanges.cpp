// Following files on disk: the document's files, the settle rule and the
// program's own writes.
#include "rules/FileChanges.h"
#include <algorithm>
#include "document/Demo.h"

namespace {
// The linear search keeps paths in first-seen order and compares them as spelled, so two spellings
// of one file both stay.
void addOnce(std::vector<std::string>& files, const std::string& path) {
    if (path.empty() || std::find(files.begin(), files.end(), path) != files.end()) return;
    files.push_back(path);
}

// 64-bit FNV-1a: a write of the same length and hash is taken as the same.
uint64_t hashOf(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // Read as unsigned char, since a negative char would sign-extend and flip the hash's upper
    // bits too.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}
}  // namespace

std::vector<std::string> documentFiles(const Demo& demo) {
    std::vector<std::string> files;
    for (const ShaderProgram* program : demo.shaders) {
        addOnce(files, program->vertexPath);
        addOnce(files, program->fragmentPath);
    }
    for (const Texture* texture : demo.textures) addOnce(files, texture->name);
    return files;
}

void ChangeSettle::note(const std::string& file, FileEvent event, uint32_t nowMs) {
    // The first event creates the entry; later ones restart its quiet time, so a burst settles
    // once.
    Pending& pending = pending_[file];
    pending.lastMs = nowMs;
    switch (event) {
        case FileEvent::Written:
        case FileEvent::Created: pending.open = true; break;
        case FileEvent::Closed:
        case FileEvent::MovedIn:
        // A removal ends the wait for a close, but a Created soon after sets open again.
        case FileEvent::Removed: pending.open = false; break;
    }
}

std::vector<std::string> ChangeSettle::takeSettled(uint32_t nowMs) {
    std::vector<std::string> settled;
    for (auto entry = pending_.begin(); entry != pending_.end();) {
        // Unsigned subtraction survives the tick counter wrapping: lastMs 4294967290 and nowMs 10
        // give 16.
        const uint32_t quiet = nowMs - entry->second.lastMs;
        // Last heard of at 1000, a closed file is taken from 1040, an open one from 3000.
        if (quiet >= (entry->second.open ? openWriteMs : settleMs)) {
            settled.push_back(entry->first);
            entry = pending_.erase(entry);
        } else {
            ++entry;
        }
    }
    return settled;
}

void OwnWrites::wrote(const std::string& file, const std::string& bytes) {
    written_[file] = Written{bytes.size(), hashOf(bytes)};
}

bool OwnWrites::holdsOwn(const std::string& file, const std::string& bytes) const {
    const auto found = written_.find(file);
    // Sizes are compared first, so bytes are hashed only when the lengths agree.
    return found != written_.end() && found->second.size == bytes.size() &&
           found->second.hash == hashOf(bytes);
}

// Unsaved changes and the recovery copy: the fingerprint streams the
// document's serialisation through a hashing FILE*, then compares.
#include "document/Recovery.h"
#include <sys/stat.h>
#include <cstdio>
#include "document/Demo.h"
#include "document/DocumentFile.h"

namespace {
struct Hasher {
    DocumentFingerprint print{0, 14695981039346656037ull};
};

ssize_t hashBytes(void* cookie, const char* bytes, size_t size) {
    DocumentFingerprint& print = static_cast<Hasher*>(cookie)->print;
    for (size_t i = 0; i < size; ++i) {
        print.hash ^= static_cast<unsigned char>(bytes[i]);
        print.hash *= 1099511628211ull;
    }
    print.size += size;
    return static_cast<ssize_t>(size);
}

bool modifiedTime(const std::string& path, timespec& time) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    time = info.st_mtim;
    return true;
}
}  // namespace

DocumentFingerprint fingerprintDocument(Demo& demo) {
    Hasher hasher;
    cookie_io_functions_t functions{};
    functions.write = hashBytes;
    FILE* stream = fopencookie(&hasher, "w", functions);
    if (!stream) return DocumentFingerprint{};
    // Large blocks keep the per-call overhead out of a large document's hash.
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    demo.write(stream);
    std::fclose(stream);
    return hasher.print;
}

void UnsavedChanges::markSaved(Demo& demo) {
    saved_ = fingerprintDocument(demo);
    shown_ = false;
    owed_ = false;
}

bool UnsavedChanges::check(Demo& demo) {
    shown_ = fingerprintDocument(demo) != saved_;
    return shown_;
}

void UnsavedChanges::afterFrame(Demo& demo, bool edited, bool underWay, uint32_t ticks) {
    owed_ = owed_ || edited;
    if (!owed_ || underWay || ticks - lastCheck_ < intervalMs) return;
    check(demo);
    lastCheck_ = ticks;
    owed_ = false;
}

std::string recoveryName(const std::string& documentName) { return documentName + ".recovery"; }

bool writeRecoveryCopy(Demo& demo, const std::string& documentName) {
    const std::string name = recoveryName(documentName);
    if (!writeDocument(demo, name.c_str())) return false;
    std::printf("Unsaved changes kept in %s (Load it to restore them)\n", name.c_str());
    return true;
}

bool recoveryCopyIsNewer(const std::string& documentName) {
    timespec copy{}, document{};
    if (!modifiedTime(recoveryName(documentName), copy)) return false;
    if (!modifiedTime(documentName, document)) return true;
    if (copy.tv_sec != document.tv_sec) return copy.tv_sec > document.tv_sec;
    return copy.tv_nsec > document.tv_nsec;
}

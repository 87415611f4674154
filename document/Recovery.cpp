// Unsaved changes and the recovery copies: the fingerprint streams the
// document's encoding (document/DocumentFile.h) through a hashing FILE*,
// then compares; the copies'
// names are plain string work, the rest a few system calls.
#include "document/Recovery.h"
#include "document/SafeWrite.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Sections.h"

namespace {
struct Hasher {
    DocumentFingerprint print{0, hashStart};
};

void hashInto(DocumentFingerprint& print, const char* bytes, size_t size) {
    print.hash = hashBytes(print.hash, bytes, size);
    print.size += size;
}

ssize_t hashBytes(void* cookie, const char* bytes, size_t size) {
    hashInto(static_cast<Hasher*>(cookie)->print, bytes, size);
    return static_cast<ssize_t>(size);
}

bool modifiedTime(const std::string& path, timespec& time) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    time = info.st_mtim;
    return true;
}

// A copy is a regular file under its own name, never what a symlink points to.
bool copyModifiedTime(const std::string& path, timespec& time) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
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
    try {
        encodeDocument(demo, stream);
    } catch (const std::bad_alloc&) {
        hasher.print.size = DocumentFingerprint::unknownSize;
    }
    std::fclose(stream);
    return hasher.print;
}

void UnsavedChanges::markSavedAs(const DocumentFingerprint& saved) {
    saved_ = saved;
    owed_ = false;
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

DocumentFingerprint fingerprintFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return DocumentFingerprint{};
    Hasher hasher;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        hashInto(hasher.print, block, got);
    const bool failed = std::ferror(file);
    std::fclose(file);
    return failed ? DocumentFingerprint{} : hasher.print;
}

namespace {
const char* const suffix = ".recovery";
// The longest numbered suffix: ".recovery-999".
const size_t longestSuffix = std::strlen(suffix) + 4;

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

// The document's path from the root, its directory resolved when it exists,
// so "./a.demo" and "a.demo" name one document.
std::string absolutePath(const std::string& documentName) {
    char resolved[PATH_MAX];
    if (realpath(directoryOf(documentName).c_str(), resolved))
        return joinPath(resolved, baseOf(documentName));
    if (documentName.empty() || documentName[0] == '/') return documentName;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? joinPath(here, documentName) : documentName;
}

void copiesIn(const RecoveryPlace& place, const std::string& documentName,
              std::vector<std::string>& out) {
    if (place.directory.empty()) return;
    DIR* directory = opendir(place.directory.c_str());
    if (!directory) return;
    std::vector<std::pair<int, std::string>> found;
    while (const dirent* entry = readdir(directory)) {
        const int number = recoveryNumber(entry->d_name, place.stem);
        const std::string path = joinPath(place.directory, entry->d_name);
        if (number > 0 && copyIsNewer(path, documentName)) found.emplace_back(number, path);
    }
    closedir(directory);
    std::sort(found.begin(), found.end());
    for (auto& copy : found) out.push_back(std::move(copy.second));
}

// Makes the per-user directory and any of its parents that are missing,
// private to the user.
bool makeDirectories(const std::string& directory, std::string& reason) {
    for (size_t at = 1; at <= directory.size(); ++at) {
        if (at < directory.size() && directory[at] != '/') continue;
        const std::string part = directory.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return reason = part + ": " + std::strerror(errno), false;
    }
    return true;
}

// The document, whole, flushed and synced, in a new file of directory that
// nobody else can have opened: mkstemp creates it exclusively (never through
// a symlink), private to the user.
bool writeTemporaryCopy(Demo& demo, const std::string& directory, std::string& temporary,
                        std::string& reason) {
    temporary = joinPath(directory, ".tarvik-save-XXXXXX");
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) return reason = std::strerror(errno), false;
    FILE* file = fdopen(fd, "wb");
    int error = file ? 0 : errno;
    if (file) {
        // The copy is often written because memory ran out: that is one more
        // reason it could not be, not the end of the program.
        try {
            encodeDocument(demo, file);
        } catch (const std::bad_alloc&) {
            error = ENOMEM;
        }
        if (!error && std::ferror(file)) error = errno ? errno : EIO;
        if (!error && std::fflush(file) != 0) error = errno;
        if (!error && fsync(fd) != 0) error = errno;
        if (std::fclose(file) != 0 && !error) error = errno;
    } else {
        close(fd);
    }
    if (!error) return true;
    reason = std::strerror(error);
    unlink(temporary.c_str());
    return false;
}

// A name that holds a regular file which may give way: an older copy (its
// work is in the saved document) or the copy the document was restored from.
bool replaceable(const std::string& path, const std::string& documentName,
                 const std::string& reusable, struct stat& found) {
    if (lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) return false;
    return path == reusable || !copyIsNewer(path, documentName);
}

// Swaps the temporary file with the replaceable file at path, atomically,
// then removes what came out if it is the file judged replaceable. When
// another run has put its own copy there meanwhile, that copy goes back in
// place and the name counts as taken.
bool replaceAtomically(const std::string& temporary, const std::string& path,
                       const struct stat& judged) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    struct stat out;
    if (lstat(temporary.c_str(), &out) == 0 && out.st_dev == judged.st_dev &&
        out.st_ino == judged.st_ino)
        return unlink(temporary.c_str()), true;
    renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    return false;
}

// Gives the temporary file the first name of place that is free (a hard
// link, which never replaces anything, so two runs never take one name) or
// replaceable. Never writes into an existing file, nor follows a symlink.
bool linkIntoPlace(const std::string& temporary, const RecoveryPlace& place,
                   const std::string& documentName, const std::string& reusable,
                   std::string& path, std::string& reason) {
    for (int number = 1; number <= maxRecoveryCopies; ++number) {
        path = joinPath(place.directory, recoveryName(place.stem, number));
        if (link(temporary.c_str(), path.c_str()) == 0) return unlink(temporary.c_str()), true;
        if (errno != EEXIST) return reason = std::strerror(errno), false;
        struct stat found;
        if (replaceable(path, documentName, reusable, found) &&
            replaceAtomically(temporary, path, found))
            return true;
    }
    reason = std::to_string(maxRecoveryCopies) + " unread copies are there already";
    return false;
}

bool writeInPlace(Demo& demo, const RecoveryPlace& place, const std::string& documentName,
                  const std::string& reusable, std::string& path, std::string& reason) {
    std::string temporary;
    if (!writeTemporaryCopy(demo, place.directory, temporary, reason)) return false;
    if (!linkIntoPlace(temporary, place, documentName, reusable, path, reason)) {
        unlink(temporary.c_str());
        return false;
    }
    syncDirectory(place.directory);
    return true;
}
}  // namespace

std::string recoveryName(const std::string& stem, int number) {
    return number <= 1 ? stem + suffix : stem + suffix + "-" + std::to_string(number);
}

int recoveryNumber(const std::string& fileName, const std::string& stem) {
    const std::string first = stem + suffix;
    if (fileName.compare(0, first.size(), first) != 0) return 0;
    if (fileName.size() == first.size()) return 1;
    const std::string tail = fileName.substr(first.size());
    if (tail.size() < 2 || tail.size() > 4 || tail[0] != '-' || tail[1] == '0') return 0;
    if (!std::all_of(tail.begin() + 1, tail.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int number = std::stoi(tail.substr(1));
    return number >= 2 && number <= maxRecoveryCopies ? number : 0;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory == ".") return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

RecoveryPlace besidePlace(const std::string& documentName) {
    return {directoryOf(documentName), baseOf(documentName)};
}

std::string userRecoveryDirectory(const char* xdgStateHome, const char* home) {
    if (isAbsolute(xdgStateHome)) return joinPath(xdgStateHome, "tarvik");
    if (isAbsolute(home)) return joinPath(home, ".local/state/tarvik");
    return std::string();
}

std::string userRecoveryStem(const std::string& absoluteDocumentPath) {
    DocumentFingerprint print{0, hashStart};
    hashInto(print, absoluteDocumentPath.data(), absoluteDocumentPath.size());
    char hash[24];
    std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(print.hash));
    std::string base = baseOf(absoluteDocumentPath);
    const size_t room = NAME_MAX - std::strlen(hash) - longestSuffix;
    if (base.size() > room) {
        size_t cut = room;
        // Never half a character: back to the start of the one cut through.
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return base + hash;
}

RecoveryPlace userPlace(const std::string& documentName) {
    const std::string directory =
        userRecoveryDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (directory.empty()) return RecoveryPlace{};
    return {directory, userRecoveryStem(absolutePath(documentName))};
}

bool copyIsNewer(const std::string& path, const std::string& documentName) {
    timespec copy{}, document{};
    if (!copyModifiedTime(path, copy)) return false;
    if (!modifiedTime(documentName, document)) return true;
    if (copy.tv_sec != document.tv_sec) return copy.tv_sec > document.tv_sec;
    return copy.tv_nsec > document.tv_nsec;
}

std::vector<std::string> recoveryCopiesToOffer(const std::string& documentName) {
    std::vector<std::string> copies;
    copiesIn(besidePlace(documentName), documentName, copies);
    copiesIn(userPlace(documentName), documentName, copies);
    return copies;
}

bool isRecoveryCopyOf(const std::string& path, const std::string& documentName) {
    for (const RecoveryPlace& place : {besidePlace(documentName), userPlace(documentName)}) {
        if (place.directory.empty()) continue;
        if (directoryOf(path) == directoryOf(joinPath(place.directory, "x")) &&
            recoveryNumber(baseOf(path), place.stem) > 0)
            return true;
    }
    return false;
}

bool writeRecoveryCopy(Demo& demo, const std::string& documentName,
                       const std::string& reusable) {
    const char* const restore = "the editor offers to restore them";
    std::string path, besideReason;
    if (writeInPlace(demo, besidePlace(documentName), documentName, reusable, path,
                     besideReason)) {
        std::printf("Unsaved changes kept in %s (%s)\n", path.c_str(), restore);
        return true;
    }
    const RecoveryPlace user = userPlace(documentName);
    std::string userReason = "no per-user directory (neither XDG_STATE_HOME nor HOME is set)";
    if (!user.directory.empty() && makeDirectories(user.directory, userReason) &&
        writeInPlace(demo, user, documentName, reusable, path, userReason)) {
        std::printf("Unsaved changes kept in %s (not beside %s: %s; %s)\n", path.c_str(),
                    documentName.c_str(), besideReason.c_str(), restore);
        return true;
    }
    std::printf("Cannot keep the unsaved changes of %s: beside it: %s; in %s: %s\n",
                documentName.c_str(), besideReason.c_str(),
                user.directory.empty() ? "the per-user place" : user.directory.c_str(),
                userReason.c_str());
    return false;
}

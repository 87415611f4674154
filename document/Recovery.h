// Keeping unsaved work across a quit. The document's fingerprint (the size
// and a 64-bit FNV-1a hash of the bytes Save would write, hashed as they are
// written, so no copy of a large document is held) is taken when it is
// loaded or saved; a later fingerprint that differs means unsaved changes.
//
// Quitting with such changes writes a recovery copy. Its first place is
// beside the document NAME, as NAME.recovery: the user finds it next to the
// work it belongs to, and a suffix no document is saved under by default
// never replaces another document. A copy newer than its document holds work
// nobody has seen yet and is never overwritten: the next one is
// NAME.recovery-2, -3 and so on. Where nothing can be written beside the
// document (a read-only directory, a full disk, a name with no room for the
// suffix), the copy goes to the per-user place, $XDG_STATE_HOME/tarvik or
// ~/.local/state/tarvik, named after the document's base name and a hash of
// its absolute path, so it still says which document it recovers and two
// documents of one name never share copies. A copy is offered back while it
// is newer than its document; only files with these names are ever removed.
//
// A copy is written whole into a new private file (created exclusively) and
// then given its name by a hard link, which fails rather than replace
// anything: two runs quitting at once take two names, and a symlink or any
// file this program did not just write is never written through. Only an
// older copy, or the one the document was restored from, is replaced, by an
// atomic exchange that puts back what another run put there meanwhile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Demo;

struct DocumentFingerprint {
    // The size of a fingerprint that could not be taken (memory ran out):
    // it equals no fingerprint, so the document reads as changed and a quit
    // keeps it.
    static constexpr uint64_t unknownSize = UINT64_MAX;

    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const DocumentFingerprint& other) const {
        return size == other.size && hash == other.hash && size != unknownSize;
    }
    bool operator!=(const DocumentFingerprint& other) const { return !(*this == other); }
};

// The fingerprint of the bytes writeDocument would write for demo; an
// unknown one when there is no memory to take it.
DocumentFingerprint fingerprintDocument(Demo& demo);

// "Changed since the last load or save". check() hashes the whole document;
// afterFrame() calls it only once an edit has been made and is no longer
// under way (a drag is looked at when it ends), at most once per interval,
// so a large document is not hashed every frame. The hash stays the truth:
// an edit undone back to the saved document reads clean.
class UnsavedChanges {
public:
    static constexpr uint32_t intervalMs = 250;

    // The document as it now is counts as saved.
    void markSaved(Demo& demo);
    // What counts as saved is the document with this fingerprint (the file
    // on disk, when the document came from elsewhere).
    void markSavedAs(const DocumentFingerprint& saved);
    // Whether demo differs from what was last marked saved; updates shown().
    bool check(Demo& demo);
    // Once a frame: edited tells that the document may have changed in this
    // frame, underWay that an edit spread over frames has not ended yet.
    void afterFrame(Demo& demo, bool edited, bool underWay, uint32_t ticks);
    // What the last check found, for the editor's mark.
    bool shown() const { return shown_; }

private:
    DocumentFingerprint saved_;
    bool shown_ = false;
    // An edit may have happened since the last check: one is owed.
    bool owed_ = false;
    uint32_t lastCheck_ = 0;
};

// The fingerprint of a file's bytes, as fingerprintDocument would give for
// the document it holds; none when it cannot be read.
DocumentFingerprint fingerprintFile(const std::string& path);

// Where the copies of one document go: STEM.recovery, STEM.recovery-2, ...
// in directory.
struct RecoveryPlace {
    std::string directory;  // empty when there is no such place
    std::string stem;
};

// Copies numbered past this are not written; the next place is tried.
constexpr int maxRecoveryCopies = 999;

// The name of copy number (1 for the first) of stem.
std::string recoveryName(const std::string& stem, int number);
// The number of fileName (a name without directory) among stem's copies, 0
// when it is not one: "STEM.recovery" is 1, "STEM.recovery-N" is N from 2 to
// maxRecoveryCopies, written without leading zeros.
int recoveryNumber(const std::string& fileName, const std::string& stem);
// directory + "/" + name, or name alone for ".".
std::string joinPath(const std::string& directory, const std::string& name);

// Beside the document file documentName: its directory and its base name.
RecoveryPlace besidePlace(const std::string& documentName);
// The per-user directory from $XDG_STATE_HOME and $HOME as given (null when
// unset): XDG_STATE_HOME/tarvik when it is an absolute path (the base
// directory rules ignore a relative one), else HOME/.local/state/tarvik;
// empty when neither is usable.
std::string userRecoveryDirectory(const char* xdgStateHome, const char* home);
// The stem of a document's copies in the per-user place: its base name, cut
// (at a UTF-8 character's start) so that every numbered copy's name fits
// NAME_MAX, then "-" and 16 hex digits of the FNV-1a hash of
// absoluteDocumentPath.
std::string userRecoveryStem(const std::string& absoluteDocumentPath);

// The per-user place of documentName, from the environment and the
// document's absolute path.
RecoveryPlace userPlace(const std::string& documentName);
// Whether path is a regular file (not a symlink) modified after documentName
// (or the document does not exist): its work is in no saved document.
bool copyIsNewer(const std::string& path, const std::string& documentName);
// Every copy of documentName newer than the document, beside it first, then
// in the per-user place, each by number: the copies to offer.
std::vector<std::string> recoveryCopiesToOffer(const std::string& documentName);
// Whether path names one of documentName's copies in one of its places; only
// those are ever removed.
bool isRecoveryCopyOf(const std::string& path, const std::string& documentName);

// Writes demo as Save would to the first name of a place that is free, holds
// an older copy, or is reusable (the copy whose work the document already
// holds, as after a restore), as described above; beside the document first,
// else in the per-user place. Prints one line naming the copy, and why it
// is not beside the document when it is not; or one line saying why no copy
// could be written, and then returns false.
bool writeRecoveryCopy(Demo& demo, const std::string& documentName,
                       const std::string& reusable = std::string());

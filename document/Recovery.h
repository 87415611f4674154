// Keeping unsaved work across a quit. The document's fingerprint (the size
// and a 64-bit FNV-1a hash of the bytes Save would write, hashed as they are
// written, so no copy of a large document is held) is taken when it is
// loaded or saved; a later fingerprint that differs means unsaved changes.
// Quitting with such changes writes a recovery copy named NAME.recovery
// beside the document NAME: the same directory, so the atomic rename of Save
// works and the user finds it next to the work it belongs to; the whole
// name kept, so it says which document it recovers; and a suffix no document
// is saved under by default, so it never replaces another document.
#pragma once
#include <cstdint>
#include <string>

struct Demo;

struct DocumentFingerprint {
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const DocumentFingerprint& other) const {
        return size == other.size && hash == other.hash;
    }
    bool operator!=(const DocumentFingerprint& other) const { return !(*this == other); }
};

// The fingerprint of the bytes writeDocument would write for demo.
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

// NAME.recovery for the document file NAME.
std::string recoveryName(const std::string& documentName);
// Writes demo to recoveryName(documentName) as Save would (atomic write) and
// prints one line naming the copy; on failure the write's own line says why.
bool writeRecoveryCopy(Demo& demo, const std::string& documentName);
// Whether the recovery copy exists and was modified after the document (or
// the document file does not exist).
bool recoveryCopyIsNewer(const std::string& documentName);

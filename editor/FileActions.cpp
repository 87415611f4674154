// Save and Load as the editor's buttons run them, with the status line they
// leave behind. The file work itself (the safe write, the reader) lives in
// document/.
#include "editor/FileActions.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "app/State.h"
#include "document/DocumentFile.h"

namespace {
FileStatus status;

void setStatus(std::string text, bool failed) {
    status.text = std::move(text);
    status.failed = failed;
}
}  // namespace

const FileStatus& fileStatus() { return status; }

Demo* openDocumentFile(const char* fileName, std::string* reason) {
    FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        const char* why = std::strerror(errno);
        std::printf("Cannot read %s: %s\n", fileName, why);
        std::fflush(stdout);
        if (reason) *reason = why;
        return nullptr;
    }
    Demo* demo = readDocument(file, fileName, reason);
    std::fclose(file);
    return demo;
}

void saveCurrentDocument() {
    std::string reason;
    if (writeDocument(currentDemo, documentFileName, &reason))
        setStatus(std::string("Saved ") + documentFileName, false);
    else
        setStatus("Save failed: " + reason, true);
}

void loadCurrentDocument() {
    std::string reason;
    if (Demo* demo = openDocumentFile(documentFileName, &reason)) {
        // The old document is not destroyed: other windows, events and the
        // mixer may still point into it.
        currentDemo = demo;
        setStatus(std::string("Loaded ") + documentFileName, false);
    } else {
        setStatus("Load failed: " + reason, true);
    }
}

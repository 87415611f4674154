// Save and Load as the editor's buttons run them, with the status line they
// leave behind. The file work itself (the safe write, the reader) lives in
// document/.
#include "editor/FileActions.h"
#include <cstdio>
#include "app/State.h"
#include "document/DocumentFile.h"
#include "render/DocumentBuild.h"

namespace {
FileStatus status;

void setStatus(std::string text, bool failed) {
    status.text = std::move(text);
    status.failed = failed;
}
}  // namespace

const FileStatus& fileStatus() { return status; }

void saveCurrentDocument() {
    std::string reason;
    if (writeDocument(currentDemo, documentFileName, &reason))
        setStatus(std::string("Saved ") + documentFileName, false);
    else
        setStatus("Save failed: " + reason, true);
}

void loadCurrentDocument() {
    std::string reason;
    if (Demo* demo = readDocumentFile(documentFileName, &reason)) {
        // The old document is not destroyed: other windows, events and the
        // mixer may still point into it.
        currentDemo = demo;
        setStatus(std::string("Loaded ") + documentFileName, false);
    } else {
        setStatus("Load failed: " + reason, true);
    }
}

void refuseFileAction(const char* action, const std::string& reason) {
    setStatus(std::string(action) + " refused: " + reason, true);
    std::printf("%s\n", status.text.c_str());
}

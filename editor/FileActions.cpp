// New, Save, Load and the music import as the editor's buttons and File menu
// run them, with the status line they leave behind. The file work itself
// (the safe write, the reader) lives in document/.
#include "editor/FileActions.h"
#include <cstdio>
#include <memory>
#include "app/Playback.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Recovery.h"
#include "editor/EditorUndo.h"
#include "editor/UndoSteps.h"
#include "render/DocumentBuild.h"
#include "render/DocumentGl.h"

namespace {
const char* const untitledName = "untitled.demo";
// Replacing a document whose changes could be kept nowhere would lose them.
const char* const unkeptWork = "the unsaved changes cannot be kept in a recovery copy; Save them first";

void setStatus(FileStatus& status, std::string text, bool failed) {
    status.text = std::move(text);
    status.failed = failed;
}

// A restored copy's work is in the file just saved: the copy goes, so it is
// never offered again and no stale copy is left beside the document.
void forgetRestoredCopy(Session& session) {
    const std::string copy = std::move(session.restoredCopy);
    session.restoredCopy.clear();
    if (copy.empty() || !isRecoveryCopyOf(copy, session.documentName)) return;
    if (std::remove(copy.c_str()) == 0) std::printf("Removed %s: its work is saved\n", copy.c_str());
}
}  // namespace

void saveCurrentDocument(Session& session, FileStatus& status) {
    std::string reason;
    if (session.demo() && writeDocument(*session.demo(), session.fileName.c_str(), &reason)) {
        session.changes.markSaved(*session.demo());
        forgetRestoredCopy(session);
        session.documentName = session.fileName;
        setStatus(status, "Saved " + session.fileName, false);
    } else {
        setStatus(status, "Save failed: " + reason, true);
    }
}

void loadCurrentDocument(Session& session, FileStatus& status) {
    std::string reason;
    if (LoadedDocument loaded =
            readDocumentFile(session.fileName.c_str(), session.memory(), &reason)) {
        if (!keepUnsavedWork(session)) return refuseFileAction(status, "Load", unkeptWork);
        session.restoredCopy.clear();
        session.documentName = session.fileName;
        // The windows drop what they held of the old document, which then
        // goes with its GL objects once the frame is drawn; the music plays on
        // from its own share.
        session.replace(std::move(loaded));
        reportFileStatus(status, "Loaded " + session.fileName, false);
    } else {
        setStatus(status, "Load failed: " + reason, true);
    }
}

void importMusicFile(Editor& editor, Playback& playback, Session& session) {
    Demo* demo = session.demo();
    std::shared_ptr<ByteBuffer> before = demo ? demo->music : nullptr;
    importMusic(playback, session);
    if (demo && demo->music != before)
        recordEdit(editor, std::make_unique<MusicChange>(*demo, std::move(before)));
}

bool keepUnsavedWork(Session& session) {
    Demo* demo = session.demo();
    if (!demo || !session.changes.check(*demo)) return true;
    return writeRecoveryCopy(*demo, session.documentName, session.restoredCopy);
}

void newDocument(Session& session, FileStatus& status) {
    if (!keepUnsavedWork(session)) return refuseFileAction(status, "New", unkeptWork);
    session.restoredCopy.clear();
    LoadedDocument empty;
    empty.demo = std::make_unique<Demo>();
    empty.gl = std::make_unique<DocumentGl>(*empty.demo, session.memory());
    session.fileName = untitledName;
    session.documentName = untitledName;
    session.replace(std::move(empty));
    setStatus(status, std::string("New document ") + untitledName, false);
}

void refuseFileAction(FileStatus& status, const char* action, const std::string& reason) {
    setStatus(status, std::string(action) + " refused: " + reason, true);
    std::printf("%s\n", status.text.c_str());
}

void reportFileStatus(FileStatus& status, const std::string& text, bool failed) {
    setStatus(status, text, failed);
    std::printf("%s\n", text.c_str());
}

void clearFileStatus(FileStatus& status) { setStatus(status, std::string(), false); }


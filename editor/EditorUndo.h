// The editor's undo and redo: one history for the current document, part of
// what the editor holds for that document alone (so it goes with it when the
// session replaces it), fed by every window that edits the document, and
// driven by Ctrl+Z (undo), Ctrl+Y and Ctrl+Shift+Z (redo) while the editor is
// shown and no text field has the keyboard (a text field keeps those keys for
// its own undo).
//
// It also tells the unsaved-changes check when the document may have changed,
// so frames without an edit (and a drag until it ends) cost no hashing.
#pragma once
#include <memory>
#include "editor/UndoHistory.h"

class Editor;
class Playback;
class Session;

// The history of one document, and whether an edit may have changed the
// document since the last frame's check.
struct DocumentEdits {
    explicit DocumentEdits(MemoryBudget& memory) : history(memory) {}

    UndoHistory history;
    bool edited = false;
    // Counts the edits, undos and redos, so whoever follows what the
    // document names (its files) looks again only when it may have changed.
    unsigned long revision = 0;
};

// The edit was just applied to the current document; see UndoHistory::record.
void recordEdit(Editor& editor, std::unique_ptr<UndoStep> step, const void* mergeKey = nullptr);
// Applies the edit to the session's document and records it. Such edits
// only take objects out, which needs the session, never the playback.
void performEdit(Editor& editor, Session& session, std::unique_ptr<UndoStep> step);

void undoEdit(Editor& editor, Session& session, Playback& playback);
void redoEdit(Editor& editor, Session& session, Playback& playback);

// Once per editor frame, after the windows: the undo keys, and the end of an
// edit spread over frames once no widget is active.
void endUndoFrame(Editor& editor, Session& session, Playback& playback,
                  bool textFieldHasKeyboard);

// Whether the document may have changed since the last call, and whether an
// edit is still under way (its check can wait until it ends).
bool takeDocumentEdited(Editor& editor);
bool documentEditUnderWay(Editor& editor);

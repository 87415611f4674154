// The editor: one object that holds what every window of it keeps between
// frames (which windows are open, the status line, the file name field, the
// export child, the recovery copies to offer, each window's fields and picks,
// the undo history), owned by
// the entry point's player and handed to drawEditor, which hands it on to
// each window. Each window declares its own small state in its own header.
//
// What refers into the current document (the history and every pick) lives
// in one part of its own, made anew whenever the session replaces the
// document: nothing of the old document survives a Load or New, and no window
// has to remember to drop it.
#pragma once
#include <memory>
#include "document/WritablePath.h"
#include "editor/EditorUndo.h"
#include "editor/EffectManager.h"
#include "editor/EventPopup.h"
#include "editor/ExportDemo.h"
#include "editor/FileActions.h"
#include "editor/FileNameField.h"
#include "editor/MusicWaveform.h"
#include "editor/RecoveryOffer.h"
#include "editor/ShaderEditor.h"
#include "editor/SyncTracksWindow.h"
#include "editor/TempoFields.h"
#include "editor/TextureManager.h"
#include "editor/Timeline.h"
#include "editor/TimelineView.h"
#include "editor/ViewportPicture.h"

class Playback;
class Session;
struct Event;

// What the editor holds of one document.
struct EditorDocumentState {
    // The history counts what it holds in memory, the session's budget.
    explicit EditorDocumentState(MemoryBudget& memory) : edits(memory) {}

    DocumentEdits edits;
    EventPopupState eventPopup;
    EffectManagerState effectManager;
    TextureManagerState textureManager;
    ShaderEditorPicks shaderEditor;
    SyncTracksState syncTracks;
    // The event last pressed in the timeline, for "Loop event".
    const Event* pickedEvent = nullptr;
    // The main window's end beat field while it is being edited.
    float endBeatField = 0.0f;
    // The main window's tempo row.
    TempoFieldsState tempoFields;
    // Which of its files may be read, followed and written.
    NamedFiles files;
};

class Editor {
public:
    // Follows session's replacements for as long as it lives.
    explicit Editor(Session& session);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    EditorDocumentState& forDocument() { return *document_; }
    // Drops everything held of the document the session had before, and
    // finds the recovery copies of the new one to offer.
    void documentReplaced();

    // Shown over the playback at all (Ctrl+T), and the windows its switches
    // open (the table in editor/WindowTable.cpp names the flag of each).
    bool visible = false;
    bool showViewport = false;
    bool showShaderEditor = false;
    bool showEffectManager = false;
    bool showTextureManager = false;
    bool showSyncTracks = false;
    bool showGuiDemoWindow = false;

    FileStatus status;
    FileNameFieldState fileName;
    RunningExport exportRun;
    RecoveryOffer recovery;
    ShaderEditorState shaderEditor;
    TimelineState timeline;
    // Zoom, scroll, snap grid and loop of the timeline and Sync Tracks
    // window; outlives hiding the editor and replacing the document.
    TimelineView timelineView;
    ViewportPicture viewport;
    MusicWaveform waveform;

private:
    Session& session_;
    int following_;
    std::unique_ptr<EditorDocumentState> document_;
};

// The whole editor for one frame, inside the GUI frame the loop opened: it
// edits the session's document, moves the playback and opens and closes the
// editor's windows. The Viewport places the picture the player's frame,
// built and drawn afterwards, fills (editor/ViewportPicture.h).
void drawEditor(Session& session, Playback& playback, Editor& editor);
// Whether a text field has the keyboard (or took it in this frame): Space,
// Ctrl+Z and Ctrl+Y are then the field's.
bool textFieldHasKeyboard();

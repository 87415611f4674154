// The editor's main window "Quillenmark :: 0.001alpha1" and what hangs off it.
//
// Rows, top to bottom: the file name with Save, Load and music import (its
// label says which track plays; then a mark while the document has unsaved
// changes, the progress of a running export, and the status of the last file
// action); the switches of the other windows with the frame rate; the
// transport (a beat slider that seeks, play/pause); the production's end beat
// and "End at the last event", with the music's tempo beside them
// (editor/TempoFields.h); the timeline panel. The switches, the View
// menu and the windows they open all come from the table in
// editor/WindowTable.h; the windows' bodies live in their own files. The main
// menu bar's File menu runs New, Load, Save and Export Demo. The timeline is
// the main window's own panel, shown with it, so it has no switch. Ctrl+Z,
// Ctrl+Y and Ctrl+Shift+Z undo and redo the edits of every window
// (editor/EditorUndo.h).
// Everything changes the current document and the playback state directly;
// there is no apply step. The Editor object's own bookkeeping (following the
// session's replacements) sits at the end.
#include "editor/Editor.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include "rules/FileChanges.h"
#include "app/Playback.h"
#include "app/Session.h"
#include "app/DocumentMusic.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/EndBeatSection.h"
#include "document/RunTiming.h"
#include "editor/EditorUndo.h"
#include "editor/ExportDemo.h"
#include "editor/FileActions.h"
#include "editor/FileNameField.h"
#include "editor/UndoSteps.h"
#include "editor/TimelinePanel.h"
#include "editor/ViewportPicture.h"
#include "editor/WindowLayout.h"
#include "editor/WindowTable.h"

namespace {

const char* const editorTitle = "Quillenmark :: 0.001alpha1";
const float maxSliderBeat = timelineLastBeat;

void drawStatus(const FileStatus& status) {
    if (status.text.empty()) return;
    ImGui::SameLine();
    if (status.failed) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    // Names and reasons are shown verbatim, never used as a format.
    ImGui::TextUnformatted(status.text.c_str());
    if (status.failed) ImGui::PopStyleColor();
}

// Says which track plays, by the rule the player and the export share: the
// document's own music, else the built-in track. The ID stays the same
// whichever label shows.
void drawMusicButton(Session& session, Playback& playback, Editor& editor) {
    const bool ownMusic = documentMusic(session.demo()).owner != nullptr;
    const char* const label = ownMusic ? "Import music.mp3 (plays: document's music)###music"
                                       : "Import music.mp3 (plays: built-in track)###music";
    if (ImGui::Button(label)) importMusicFile(editor, playback, session);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", ownMusic ? "The document's own music plays, and Save keeps it.\n"
                                     "The button replaces it with music.mp3 from the "
                                     "working directory."
                                   : "This document has no music: the built-in track plays, "
                                     "here and in an export.\nThe button makes music.mp3 from "
                                     "the working directory the document's own.");
}

void drawFileRow(Session& session, Playback& playback, Editor& editor) {
    drawFileNameField(session, editor.fileName);
    ImGui::SameLine();
    if (ImGui::Button("Save")) saveCurrentDocument(session, editor.status);
    ImGui::SameLine();
    if (ImGui::Button("Load")) loadCurrentDocument(session, editor.status);
    ImGui::SameLine();
    drawMusicButton(session, playback, editor);
    // After the buttons, so they keep their places whether or not it shows.
    if (session.changes.shown()) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "(unsaved changes)");
    }
    drawExportProgress(editor.exportRun);
    drawStatus(editor.status);
}

// The switches first, so they keep their places whatever the frame rate
// reads; like them, it moves to a line of its own where the window is too
// narrow for it.
void drawFrameRateAndSwitches(Editor& editor) {
    drawWindowSwitches(editor);
    const float framerate = ImGui::GetIO().Framerate;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f FPS", framerate);
    sameLineIfFits(ImGui::CalcTextSize(text).x);
    ImGui::TextDisabled("%s", text);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.3f ms/frame", 1000.0f / framerate);
}

void drawTransport(Playback& playback) {
    ImGui::Text("Timeline / Current Beat:");
    ImGui::SameLine();
    float& currentBeat = playback.currentBeat;
    const float before = currentBeat;
    // The label is empty on screen; an ID of its own keeps Dear ImGui from
    // refusing an empty ID at the root of the window.
    ImGui::SliderFloat("##Current beat", &currentBeat, 0.0f, maxSliderBeat, "%.3f");
    if (currentBeat != before) playback.seekToBeat(currentBeat);
    ImGui::SameLine();
    const bool clicked = ImGui::Button(playback.paused ? "> " : "||");
    // Checked on the main window itself: focus inside the timeline's child
    // region does not count. Once per press, however long Space is held.
    const bool spacePressed = ImGui::IsWindowFocused() && !textFieldHasKeyboard() &&
                              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false);
    if (clicked || spacePressed) playback.togglePause();
}

// Sets the document's own end beat as one undo step (a drag of the field
// folds into one).
void setEndBeat(Editor& editor, Demo& demo, float beat) {
    if (demo.end == beat) return;
    const std::optional<float> before = demo.end;
    demo.end = beat;
    recordEdit(editor, fieldChange(demo.end, before), &demo.end);
}

// Where the production ends: the player's run past it, an export without
// --to at it. Shows Demo::endBeat (301 while the document sets none). As in
// the event popup, a drag lands as the mouse moves and a typed number once
// entered; a number that cannot be an end is not taken.
void drawEndBeatField(Editor& editor, Demo& demo) {
    float& field = editor.forDocument().endBeatField;
    const char* const label = "End beat";
    const ImGuiID id = ImGui::GetID(label);
    if (ImGui::GetActiveID() != id && GImGui->ActiveIdPreviousFrame != id) field = demo.endBeat();
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 6.0f);
    const bool changed =
        ImGui::DragFloat(label, &field, 0.25f, 0.25f, timelineLastBeat, "%.2f");
    if (((changed && !ImGui::TempInputIsActive(id)) || ImGui::IsItemDeactivatedAfterEdit()) &&
        validEndBeat(field))
        setEndBeat(editor, demo, field);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The run ends past this beat; an export without --to stops here");
}

void endAtLastEvent(Editor& editor, Demo& demo) {
    const std::optional<float> last = demo.lastEventEnd();
    if (last && validEndBeat(*last))
        setEndBeat(editor, demo, *last);
    else
        refuseFileAction(editor.status, "End at the last event",
                         last ? "every event ends at or before beat 0" : "there is no event");
}

// The end beat, then the tempo on the same row.
void drawEndBeat(Session& session, Editor& editor) {
    Demo* demo = session.demo();
    if (!demo) return;
    drawEndBeatField(editor, *demo);
    ImGui::SameLine();
    if (ImGui::Button("End at the last event")) endAtLastEvent(editor, *demo);
    drawTempoFields(editor, *demo);
}

// The panel and its keys; a seek on the ruler seeks the playback as the
// slider does, in this frame. The view follows play, and the loop starts
// from the beat the frame ends on.
void drawTimeline(Session& session, Playback& playback, Editor& editor) {
    TimelineView& view = editor.timelineView;
    if (!playback.paused) followPlay(view, playback.currentBeat);
    float beat = playback.currentBeat;
    drawTimelinePanel(session, editor, beat);
    if (beat != playback.currentBeat) {
        playback.currentBeat = beat;
        playback.seekToBeat(beat);
    }
    view.loopPreviousBeat = playback.currentBeat;
}

// No item shows a shortcut: none is bound, since plain letters are typed
// into the editor's text fields.
void drawMainMenuBar(Session& session, Editor& editor) {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu(editorTitle, false)) ImGui::EndMenu();
    if (ImGui::BeginMenu("File", true)) {
        if (ImGui::MenuItem("New")) newDocument(session, editor.status);
        if (ImGui::MenuItem("Load")) loadCurrentDocument(session, editor.status);
        if (ImGui::MenuItem("Save")) saveCurrentDocument(session, editor.status);
        ImGui::Separator();
        if (ImGui::MenuItem("Export Demo")) exportDemo(editor, session);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View", true)) {
        drawViewMenuSwitches(editor);
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

// The waveform under the lanes is of the track heard, on the clock's beats.
void followMusic(const Playback& playback, Editor& editor) {
    const Playback::PlayingMusic music = playback.playingMusic();
    editor.waveform.follow(music.owner, music.bytes, music.size, playback.beatRate());
}

}  // namespace

// Space is typed into text fields too (a file name may hold one): a field
// that has the keyboard, or took it in this frame, keeps it.
bool textFieldHasKeyboard() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return ImGui::GetIO().WantTextInput ||
           (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID);
}

Editor::Editor(Session& session)
    : session_(session),
      following_(session.onReplaced([this] { documentReplaced(); })),
      document_(std::make_unique<EditorDocumentState>(session.memory())) {}

Editor::~Editor() { session_.stopFollowing(following_); }

void Editor::documentReplaced() {
    document_ = std::make_unique<EditorDocumentState>(session_.memory());
    if (session_.demo())
        document_->files = NamedFiles(documentFiles(*session_.demo()), session_.documentName);
    findRecoveryCopies(recovery, session_);
}

void drawEditor(Session& session, Playback& playback, Editor& editor) {
    editor.viewport.placed = false;
    followMusic(playback, editor);
    placeOnFirstUse(EditorWindow::Main);
    // Dear ImGui scrolls a window with the wheel before it is drawn, so
    // where the mouse was last frame decides.
    const bool lanesOwnWheel = editor.timelineView.mouseOverTimelineLanes;
    ImGui::Begin(editorTitle, nullptr, lanesOwnWheel ? ImGuiWindowFlags_NoScrollWithMouse : 0);
    drawFileRow(session, playback, editor);
    drawFrameRateAndSwitches(editor);
    drawEditorWindows(WindowInputs{session, playback, editor});
    drawTransport(playback);
    drawEndBeat(session, editor);
    drawTimeline(session, playback, editor);
    drawMainMenuBar(session, editor);
    ImGui::End();
    endUndoFrame(editor, session, playback, textFieldHasKeyboard());
    drawRecoveryOffer(editor.recovery, session, editor.status);
}

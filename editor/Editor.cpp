// The editor's main window "Quillenmark :: 0.001alpha1" and what hangs off it.
//
// Rows, top to bottom: the file name with Save, Load and music import (and a
// mark while the document has unsaved changes, the progress of a running
// export, and the status of the last file action); the frame rate with the
// switches of the other windows; the transport (a beat slider that seeks,
// play/pause); the timeline panel. The windows the switches open are begun
// and ended here, their bodies live in their own files. The main menu bar's
// File menu runs New, Load, Save and Export Demo; its View menu repeats the
// switches and shows a "Timeline" item that does nothing. Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z undo and redo the edits of every window (editor/EditorUndo.h).
// Everything changes the current document and the playback state directly;
// there is no apply step.
#include "editor/Editor.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <cstdint>
#include <functional>
#include <string>
#include "app/Playback.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/RunTiming.h"
#include "editor/EditorState.h"
#include "editor/EditorUndo.h"
#include "editor/EffectManager.h"
#include "editor/ExportDemo.h"
#include "editor/FileActions.h"
#include "editor/FileNameField.h"
#include "editor/ShaderEditor.h"
#include "editor/TextureManager.h"
#include "editor/TimelinePanel.h"
#include "editor/ViewportMouse.h"
#include "render/DocumentGl.h"
#include "render/FrameState.h"

namespace {

const char* const editorTitle = "Quillenmark :: 0.001alpha1";
const float maxSliderBeat = timelineLastBeat;

void drawStatus() {
    const FileStatus& status = fileStatus();
    if (status.text.empty()) return;
    ImGui::SameLine();
    if (status.failed) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    // Names and reasons are shown verbatim, never used as a format.
    ImGui::TextUnformatted(status.text.c_str());
    if (status.failed) ImGui::PopStyleColor();
}

// A name that does not fit is refused rather than cut to another name.
void saveOrLoad(const char* action, Session& session, void (*run)(Session&)) {
    const std::string refusal = fileNameRefusal();
    if (refusal.empty())
        run(session);
    else
        refuseFileAction(action, refusal);
}

void drawFileRow(Session& session, Playback& playback) {
    drawFileNameField(session);
    ImGui::SameLine();
    if (ImGui::Button("Save")) saveOrLoad("Save", session, saveCurrentDocument);
    ImGui::SameLine();
    if (ImGui::Button("Load")) saveOrLoad("Load", session, loadCurrentDocument);
    ImGui::SameLine();
    if (ImGui::Button("Import music.mp3")) importMusicFile(playback, session);
    // After the buttons, so they keep their places whether or not it shows.
    if (session.changes.shown()) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "(unsaved changes)");
    }
    drawExportProgress();
    drawStatus();
}

void drawFrameRateAndSwitches(EditorState& state) {
    const float framerate = ImGui::GetIO().Framerate;
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / framerate, framerate);
    ImGui::SameLine();
    ImGui::Checkbox("Shader Editor", &state.showShaderEditor);
    ImGui::SameLine();
    ImGui::Checkbox("Viewport", &state.showViewport);
    ImGui::SameLine();
    ImGui::Checkbox("Effect Manager", &state.showEffectManager);
    ImGui::SameLine();
    ImGui::Checkbox("Texture Manager", &state.showTextureManager);
    ImGui::SameLine();
    ImGui::Checkbox("Demo Window", &state.showGuiDemoWindow);
}

// The close box clears the switch. The body runs even while the window is
// collapsed (its widgets then draw nothing), so the viewport keeps rendering
// its effect into its output and a feedback effect keeps evolving.
void drawWindow(const char* title, bool* open, ImGuiWindowFlags flags,
                const std::function<void()>& body) {
    if (!*open) return;
    ImGui::Begin(title, open, flags);
    body();
    ImGui::End();
}

void drawEditorWindows(Session& session, EditorState& state, FrameState& frame) {
    drawWindow("Shader Editor", &state.showShaderEditor, 0, [&] { drawShaderEditor(session); });
    drawWindow("Texture Manager", &state.showTextureManager, 0,
               [&] { drawTextureManager(session); });
    drawWindow("Viewport", &state.showViewport, ImGuiWindowFlags_NoScrollbar,
               [&] { drawViewportWindow(session, frame); });
    drawWindow("Effect Manager", &state.showEffectManager, 0, [&] { drawEffectManager(session); });
}

// Space is typed into text fields too (a file name may hold one): a field
// that has the keyboard, or took it in this frame, keeps it.
bool textFieldHasKeyboard() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    return ImGui::GetIO().WantTextInput ||
           (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID);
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

void drawMainMenuBar(Session& session, EditorState& state) {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu(editorTitle, false)) ImGui::EndMenu();
    // The shortcut texts are only displayed; no key is bound to them, since
    // plain letters are typed into the editor's text fields.
    if (ImGui::BeginMenu("File", true)) {
        if (ImGui::MenuItem("New", "Ctrl+N")) newDocument(session);
        if (ImGui::MenuItem("Load", "l")) saveOrLoad("Load", session, loadCurrentDocument);
        if (ImGui::MenuItem("Save", "s")) saveOrLoad("Save", session, saveCurrentDocument);
        ImGui::Separator();
        if (ImGui::MenuItem("Export Demo", "e")) exportDemo(session);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View", true)) {
        ImGui::Checkbox("Viewport", &state.showViewport);
        ImGui::Checkbox("Shader Editor", &state.showShaderEditor);
        ImGui::Checkbox("Effect Manager", &state.showEffectManager);
        ImGui::Checkbox("Texture Manager", &state.showTextureManager);
        ImGui::MenuItem("Timeline", "t");
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

}  // namespace

void drawEditor(Session& session, Playback& playback, EditorState& state, FrameState& frame) {
    ImGui::Begin(editorTitle);
    drawFileRow(session, playback);
    drawFrameRateAndSwitches(state);
    drawEditorWindows(session, state, frame);
    drawTransport(playback);
    drawTimelinePanel(session, playback.currentBeat);
    drawMainMenuBar(session, state);
    ImGui::End();
    endUndoFrame(session, playback, textFieldHasKeyboard());
}

void drawViewportWindow(Session& session, FrameState& frame) {
    Effect* effect = session.demo() ? session.demo()->effectAt(frame.inputs.beat) : nullptr;
    // Opened in this frame, after the frame went to the window: from the next.
    if (!effect || !frame.target.intoEffectOutput) return;
    const float width = ImGui::GetWindowContentRegionWidth();
    const float height = width * 9.0f / 16.0f;
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    followViewportMouse(corner, ImVec2(width, height), frame.inputs);
    // Drawn straight into the effect's own output texture, which the window shows.
    drawFrame(*session.gl(), frame);
    const uint32_t output = session.gl()->effect(*effect).outputTexture;
    // The output texture holds the frame bottom row first: flip it.
    ImGui::SetCursorScreenPos(corner);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(output)),
                 ImVec2(width, height), ImVec2(0, 1), ImVec2(1, 0), ImVec4(1, 1, 1, 1),
                 ImColor(255, 255, 255, 128));
}

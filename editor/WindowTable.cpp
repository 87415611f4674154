// The table of the editor's windows and the switches, View menu items and
// windows made from it.
#include "editor/WindowTable.h"
#include <imgui.h>
#include <optional>
#include "editor/Editor.h"
#include "editor/EffectManager.h"
#include "editor/ShaderEditor.h"
#include "editor/SyncTracksWindow.h"
#include "editor/TextureManager.h"
#include "editor/WindowLayout.h"

namespace {

struct EditorWindowRow {
    const char* title;
    // None for a window that places, begins and ends itself (Dear ImGui's
    // demo window, whose own title is "Dear ImGui Demo").
    std::optional<EditorWindow> place;
    bool Editor::*shown;
    void (*draw)(const WindowInputs&);
    ImGuiWindowFlags flags;
};

// In the order of the switches and the View menu. Sync Tracks comes last:
// the switches before it keep the places they had before it had one.
const EditorWindowRow windows[] = {
    {"Shader Editor", EditorWindow::ShaderEditor, &Editor::showShaderEditor,
     [](const WindowInputs& in) { drawShaderEditor(in.session, in.editor); }, 0},
    {"Viewport", EditorWindow::Viewport, &Editor::showViewport,
     [](const WindowInputs& in) { placeViewportPicture(in.editor.viewport); },
     ImGuiWindowFlags_NoScrollbar},
    {"Effect Manager", EditorWindow::EffectManager, &Editor::showEffectManager,
     [](const WindowInputs& in) { drawEffectManager(in.session, in.editor); }, 0},
    {"Texture Manager", EditorWindow::TextureManager, &Editor::showTextureManager,
     [](const WindowInputs& in) { drawTextureManager(in.session, in.editor); }, 0},
    {"Demo Window", std::nullopt, &Editor::showGuiDemoWindow,
     [](const WindowInputs& in) { ImGui::ShowDemoWindow(&in.editor.showGuiDemoWindow); }, 0},
    {"Sync Tracks", EditorWindow::SyncTracks, &Editor::showSyncTracks,
     [](const WindowInputs& in) { drawSyncTracks(in.session, in.playback, in.editor); }, 0},
};

float checkboxWidth(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
           ImGui::CalcTextSize(label, nullptr, true).x;
}

// The close box clears the switch. The body runs even while the window is
// collapsed (its widgets then draw nothing), so the viewport keeps rendering
// its effect into its output and a feedback effect keeps evolving.
void drawWindow(const EditorWindowRow& row, const WindowInputs& inputs) {
    bool& open = inputs.editor.*row.shown;
    if (!open) return;
    if (!row.place) return row.draw(inputs);
    placeOnFirstUse(*row.place);
    ImGui::Begin(row.title, &open, row.flags);
    row.draw(inputs);
    ImGui::End();
}

}  // namespace

void sameLineIfFits(float width) {
    const float next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (next + width <= right) ImGui::SameLine();
}

void drawWindowSwitches(Editor& editor) {
    bool first = true;
    for (const EditorWindowRow& row : windows) {
        if (!first) sameLineIfFits(checkboxWidth(row.title));
        first = false;
        ImGui::Checkbox(row.title, &(editor.*row.shown));
    }
}

void drawViewMenuSwitches(Editor& editor) {
    for (const EditorWindowRow& row : windows) ImGui::Checkbox(row.title, &(editor.*row.shown));
}

void drawEditorWindows(const WindowInputs& inputs) {
    for (const EditorWindowRow& row : windows) drawWindow(row, inputs);
}

// The editor's main window. Until the full editor lands this shows only the
// document's name, the frame rate and the beat, so Ctrl+T has a visible effect.
#include "editor/Editor.h"
#include <imgui.h>
#include "app/State.h"

void drawEditor() {
    ImGui::Begin("Tarvik");
    ImGui::TextUnformatted(documentFileName);
    ImGui::Text("%.1f FPS", ImGui::GetIO().Framerate);
    ImGui::Text("Beat %.2f", currentBeat);
    ImGui::End();
}

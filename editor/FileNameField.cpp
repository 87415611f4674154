// The field grows with its text (imgui_stdlib's resize callback).
#include "editor/FileNameField.h"
#include <imgui.h>
#include <imgui_stdlib.h>
#include "app/Session.h"

void drawFileNameField(Session& session, FileNameFieldState& field) {
    if (field.text != session.fileName) field.text = session.fileName;
    ImGui::PushItemWidth(128.0f);
    if (ImGui::InputText("##Demo filename", &field.text)) session.fileName = field.text;
    ImGui::PopItemWidth();
}

// The field grows with its text (imgui_stdlib's resize callback).
#include "editor/FileNameField.h"
#include <imgui.h>
#include <imgui_stdlib.h>
#include <cstring>
#include "app/Session.h"

const size_t maxFileNameLength = 254;

namespace {
void followDocumentFileName(const Session& session, FileNameFieldState& field) {
    if (field.synced && field.lastHandedOver == session.fileName) return;
    field.text = session.fileName;
    field.lastHandedOver = session.fileName;
    field.synced = true;
}

void handOver(Session& session, FileNameFieldState& field) {
    if (field.text.size() > maxFileNameLength) return;
    std::memcpy(session.fileName, field.text.c_str(), field.text.size() + 1);
    field.lastHandedOver = field.text;
}
}  // namespace

void drawFileNameField(Session& session, FileNameFieldState& field) {
    followDocumentFileName(session, field);
    ImGui::PushItemWidth(128.0f);
    if (ImGui::InputText("##Demo filename", &field.text)) handOver(session, field);
    ImGui::PopItemWidth();
}

std::string fileNameRefusal(const FileNameFieldState& field) {
    if (field.text.size() <= maxFileNameLength) return std::string();
    return "the name is " + std::to_string(field.text.size()) + " characters long; at most " +
           std::to_string(maxFileNameLength) + " fit";
}

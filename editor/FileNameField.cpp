// The field grows with its text (imgui_stdlib's resize callback); what it
// last handed to session.fileName tells a name typed here from one set
// elsewhere.
#include "editor/FileNameField.h"
#include <imgui.h>
#include <imgui_stdlib.h>
#include <cstring>
#include "app/Session.h"

const size_t maxFileNameLength = 254;

namespace {
std::string fieldText;
std::string lastHandedOver;
bool synced = false;

void followDocumentFileName(const Session& session) {
    if (synced && lastHandedOver == session.fileName) return;
    fieldText = session.fileName;
    lastHandedOver = session.fileName;
    synced = true;
}

void handOver(Session& session) {
    if (fieldText.size() > maxFileNameLength) return;
    std::memcpy(session.fileName, fieldText.c_str(), fieldText.size() + 1);
    lastHandedOver = fieldText;
}
}  // namespace

void drawFileNameField(Session& session) {
    followDocumentFileName(session);
    ImGui::PushItemWidth(128.0f);
    if (ImGui::InputText("##Demo filename", &fieldText)) handOver(session);
    ImGui::PopItemWidth();
}

std::string fileNameRefusal() {
    if (fieldText.size() <= maxFileNameLength) return std::string();
    return "the name is " + std::to_string(fieldText.size()) + " characters long; at most " +
           std::to_string(maxFileNameLength) + " fit";
}

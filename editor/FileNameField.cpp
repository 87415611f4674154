// The field grows with its text (imgui_stdlib's resize callback); what it
// last handed to documentFileName tells a name typed here from one set
// elsewhere.
#include "editor/FileNameField.h"
#include <imgui.h>
#include <imgui_stdlib.h>
#include <cstring>
#include "app/State.h"

const size_t maxFileNameLength = 254;

namespace {
std::string fieldText;
std::string lastHandedOver;
bool synced = false;

void followDocumentFileName() {
    if (synced && lastHandedOver == documentFileName) return;
    fieldText = documentFileName;
    lastHandedOver = documentFileName;
    synced = true;
}

void handOver() {
    if (fieldText.size() > maxFileNameLength) return;
    std::memcpy(documentFileName, fieldText.c_str(), fieldText.size() + 1);
    lastHandedOver = fieldText;
}
}  // namespace

void drawFileNameField() {
    followDocumentFileName();
    ImGui::PushItemWidth(128.0f);
    if (ImGui::InputText("##Demo filename", &fieldText)) handOver();
    ImGui::PopItemWidth();
}

std::string fileNameRefusal() {
    if (fieldText.size() <= maxFileNameLength) return std::string();
    return "the name is " + std::to_string(fieldText.size()) + " characters long; at most " +
           std::to_string(maxFileNameLength) + " fit";
}

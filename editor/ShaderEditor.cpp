// The "Shader Editor" window's body: pick one of the current document's
// shader programs, edit its fragment source in a multi-line field, rebuild it
// (after every edit while "Auto recompile" is ticked, else on "Compile"),
// reload or save its two files, rename its fragment file, make a new program
// and prepend the ShaderToy header (once). The compile log is shown above
// the text.
//
// The text lives in a std::string that the field grows as it needs
// (imgui_stdlib), so a source of any length is edited and saved whole. A
// source holding a NUL byte cannot be shown whole by a text field: it is shown
// read-only, up to that byte, with a line saying why, and is never written
// back from the field, so no edit can cut it.
//
// The text follows the selected program: whenever the current document or
// the selected program object differs from the one the text was filled from,
// it is filled again, so text typed for one document never lands in another.
// A field being edited keeps its own copy of the text, so a refill also
// reaches that copy through the field's callback.
//
// With no program, or an index past the end (a smaller document was
// loaded), the index is clamped and an empty document offers only "New".
//
// "New", "Name", "Load" and the ShaderToy header are undo steps of the
// editor's history. Typing keeps the field's own undo (Ctrl+Z inside the
// field), and a rebuild follows the text whichever way it changed.
#include "editor/ShaderEditor.h"
#include <imgui.h>
#include <imgui_stdlib.h>
#include <algorithm>
#include <string>
#include "app/Session.h"
#include "document/Demo.h"
#include "editor/EditorUndo.h"
#include "editor/ShaderText.h"
#include "editor/UndoSteps.h"
#include "render/DocumentGl.h"

namespace {
int selectedShader = 0;
std::string sourceText;
std::string renameText;
bool autoRecompile = true;

// What sourceText was last filled from.
const Demo* filledDemo = nullptr;
const ShaderProgram* filledProgram = nullptr;
// Set when a fill changed the text in this frame: a field being edited takes
// the new text instead of writing its own copy back.
bool refillField = false;
// Why the last Load or Save of the selected program did not do it all.
std::string fileProblem;

void fillText(const std::string& text) {
    if (text == sourceText) return;
    sourceText = text;
    refillField = true;
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

ShaderProgram* selectedProgram(Demo* demo) {
    if (demo->shaders.empty()) return nullptr;
    selectedShader = std::clamp(selectedShader, 0, int(demo->shaders.size()) - 1);
    return demo->shaders[size_t(selectedShader)];
}

void selectProgram(Demo* demo, int index) {
    selectedShader = index;
    ShaderProgram* program = selectedProgram(demo);
    fillText(program->fragmentSource);
    filledDemo = demo;
    filledProgram = program;
    fileProblem.clear();
}

void followSelection(Demo* demo) {
    ShaderProgram* program = selectedProgram(demo);
    if (demo != filledDemo || program != filledProgram)
        selectProgram(demo, selectedShader);
    else if (sourceText.empty())
        fillText(program->fragmentSource);
}

void addProgram(Demo* demo) {
    ShaderProgram* program = demo->shaders.push_back(new ShaderProgram("resources\\default.vert"));
    recordEdit(std::make_unique<Added<ShaderProgram>>(demo->shaders, program));
    selectProgram(demo, int(demo->shaders.size()) - 1);
}

void drawPicker(Demo* demo) {
    if (!ImGui::BeginCombo("Shader", selectedProgram(demo)->fragmentPath.c_str())) return;
    for (size_t i = 0; i < demo->shaders.size(); ++i) {
        const bool isSelected = int(i) == selectedShader;
        // Paths may be empty or repeated: the row's index keeps its ID apart.
        ImGui::PushID(int(i));
        if (ImGui::Selectable(demo->shaders[i]->fragmentPath.c_str(), isSelected))
            selectProgram(demo, int(i));
        if (isSelected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void drawRenameDialog(Demo* demo) {
    if (!ImGui::BeginPopupModal("Edit fragment shader filename", nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize))
        return;
    if (renameText.empty()) renameText = selectedProgram(demo)->fragmentPath;
    ImGui::InputText("Filename", &renameText);
    if (ImGui::Button("OK", ImVec2(120, 0))) {
        std::string& path = selectedProgram(demo)->fragmentPath;
        std::string before = path;
        path = renameText;
        recordEdit(fieldChange(path, std::move(before)));
        renameText.clear();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    // Cancel keeps the typed text for the next opening.
    if (ImGui::Button("Cancel", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void load(Demo* demo, DocumentGl& gl) {
    ShaderProgram* program = selectedProgram(demo);
    std::string vertex = program->vertexSource, fragment = program->fragmentSource;
    program->reloadSources(&fileProblem);
    recordEdit(std::make_unique<SourceChange>(*program, std::move(vertex), std::move(fragment)));
    fillText(program->fragmentSource);
    // Compiled for its log only: the screen keeps the program last linked.
    gl.compileOnly(*program);
}

// A text that already has a header is left alone. Adding one is an edit like
// any other: with "Auto recompile" ticked the program is rebuilt, so the
// picture follows the text. The header goes in front of the program's own
// source, which the field may show only in part (up to a NUL byte).
void addShaderToyHeader(Demo* demo, DocumentGl& gl) {
    ShaderProgram* program = selectedProgram(demo);
    if (startsWithShaderToyHeader(program->fragmentSource.c_str())) return;
    std::string fragment = program->fragmentSource;
    program->fragmentSource = withShaderToyHeader(fragment);
    recordEdit(
        std::make_unique<SourceChange>(*program, program->vertexSource, std::move(fragment)));
    fillText(program->fragmentSource);
    if (autoRecompile) gl.rebuild(*program);
}

void drawActions(Demo* demo, DocumentGl& gl) {
    ImGui::Checkbox("Auto recompile", &autoRecompile);
    ImGui::SameLine();
    if (!autoRecompile) {
        if (ImGui::Button("Compile")) gl.rebuild(*selectedProgram(demo));
        ImGui::SameLine();
    }
    if (ImGui::Button("Load")) load(demo, gl);
    ImGui::SameLine();
    if (ImGui::Button("Save")) selectedProgram(demo)->saveSources(&fileProblem);
    ImGui::SameLine();
    if (ImGui::Button("Add ShaderToy header")) addShaderToyHeader(demo, gl);
}

void drawErrors(Demo* demo, DocumentGl& gl) {
    ImGui::BeginChild("Errors", ImVec2(0, 64), true, 0);
    if (!fileProblem.empty()) ImGui::TextUnformatted(fileProblem.c_str());
    const std::string& log = gl.program(*selectedProgram(demo)).compileLog;
    ImGui::TextUnformatted(log.data(), log.data() + log.size());
    ImGui::EndChild();
}

int takeRefill(ImGuiInputTextCallbackData* data) {
    if (refillField) {
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, sourceText.data(), sourceText.data() + sourceText.size());
    }
    return 0;
}

// Its own ID, so switching between a readable and a NUL-holding program never
// hands one field's edit state to the other.
void drawReadOnlySource() {
    ImGui::TextUnformatted(
        "Read-only: this source holds a NUL byte, so only the text before it is shown. "
        "It is kept and saved whole.");
    ImGui::InputTextMultiline("##source (read-only)", &sourceText, ImVec2(-1, -1),
                              ImGuiInputTextFlags_ReadOnly);
}

void drawSource(Demo* demo, DocumentGl& gl) {
    if (holdsNul(sourceText)) {
        drawReadOnlySource();
    } else {
        const ImGuiInputTextFlags flags =
            ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackAlways;
        if (ImGui::InputTextMultiline("##source", &sourceText, ImVec2(-1, -1), flags,
                                      takeRefill)) {
            ShaderProgram* program = selectedProgram(demo);
            program->fragmentSource = sourceText;
            noteUnrecordedEdit();
            if (autoRecompile) gl.rebuild(*program);
        }
    }
    refillField = false;
}

void drawEmptyDocument(Demo* demo) {
    ImGui::TextUnformatted("This document has no shader programs.");
    if (ImGui::Button("New")) addProgram(demo);
}
}  // namespace

void refillShaderText() { filledProgram = nullptr; }

void resetShaderEditor() {
    // The next frame fills the text from the selected program of the new document.
    filledDemo = nullptr;
    filledProgram = nullptr;
    fileProblem.clear();
    renameText.clear();
}

void drawShaderEditor(Session& session) {
    Demo* demo = session.demo();
    if (!demo) return;
    if (demo->shaders.empty()) {
        drawEmptyDocument(demo);
        return;
    }
    followSelection(demo);
    drawPicker(demo);
    ImGui::SameLine();
    if (ImGui::Button("Name")) ImGui::OpenPopup("Edit fragment shader filename");
    drawRenameDialog(demo);
    ImGui::SameLine();
    if (ImGui::Button("New")) addProgram(demo);
    drawActions(demo, *session.gl());
    drawErrors(demo, *session.gl());
    drawSource(demo, *session.gl());
}

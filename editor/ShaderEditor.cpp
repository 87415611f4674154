// The "Shader Editor" window's body: pick one of the current document's
// shader programs, edit its fragment source in a multi-line field, rebuild it
// (after every edit while "Auto recompile" is ticked, else on "Compile"),
// reload or save its two files (both paths shown), rename its fragment file,
// make a new program from a template that draws and prepend the ShaderToy
// header (once). The compile log is shown above the text.
//
// The text lives in a std::string that the field grows as it needs
// (imgui_stdlib), so a source of any length is edited and saved whole. A
// source holding a NUL byte cannot be shown whole by a text field: it is shown
// read-only, up to that byte, with a line saying why, and is never written
// back from the field, so no edit can cut it.
//
// The text follows the selected program: whenever the selected program
// object differs from the one the text was filled from (another pick, another
// document, an undo of its sources), it is filled again, so text typed for
// one document never lands in another. A field being edited keeps its own
// copy of the text and its own undo of that copy, which would be applied to
// the new text: every fill gives the field a new ID, so Dear ImGui drops that
// copy and starts the field afresh from the program's text.
//
// With no program, or an index past the end (a smaller document was
// loaded), the index is clamped and an empty document offers only "New".
//
// "New", "Name", "Load", the ShaderToy header and typing are undo steps of
// the editor's history: a burst of typing is one step, merged while the same
// program is edited and closed when the field lets go of the keyboard. While
// the field has the keyboard, Ctrl+Z inside it is the field's own undo, whose
// changes are recorded like any typing. A rebuild follows the text whichever
// way it changed.
//
// A program's file that changes on disk is loaded as by "Load" and rebuilt
// (editor/FileReload.h), unless the program holds typing not yet saved: the
// window then says so above the log and offers "Take the file" or "Keep my
// text". What "Save" wrote is remembered, so its own write is not taken back.
#include "editor/ShaderEditor.h"
#include <imgui.h>
#include <imgui_stdlib.h>
#include <sys/stat.h>
#include <algorithm>
#include <string>
#include "app/BuiltinShaders.h"
#include "rules/FileWatcher.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Files.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "rules/ShaderText.h"
#include "editor/UndoSteps.h"
#include "render/DocumentGl.h"

namespace {

// The window's state and the document it edits, for one frame.
struct Window {
    Editor& editor;
    ShaderEditorState& state;
    ShaderEditorPicks& picks;
    Demo* demo;
    DocumentGl& gl;
};

void fillText(ShaderEditorState& state, const std::string& text) {
    if (text == state.sourceText) return;
    state.sourceText = text;
    ++state.fills;
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

ShaderProgram* selectedProgram(Window& w) {
    if (w.demo->shaders.empty()) return nullptr;
    int& selected = w.state.selectedShader;
    selected = std::clamp(selected, 0, int(w.demo->shaders.size()) - 1);
    return w.demo->shaders[size_t(selected)];
}

void selectProgram(Window& w, int index) {
    w.state.selectedShader = index;
    ShaderProgram* program = selectedProgram(w);
    fillText(w.state, program->fragmentSource);
    w.picks.filledProgram = program;
    w.picks.fileProblem.clear();
}

void followSelection(Window& w) {
    ShaderProgram* program = selectedProgram(w);
    if (program != w.picks.filledProgram)
        selectProgram(w, w.state.selectedShader);
    else if (w.state.sourceText.empty())
        fillText(w.state, program->fragmentSource);
}

// The first "resources\untitled.frag", "resources\untitled2.frag" ... that no
// program of the document names and nothing on disk holds: a second new
// program never saves over the first.
std::string untitledFragmentPath(const Demo& demo) {
    for (int n = 1;; ++n) {
        const std::string path =
            "resources\\untitled" + (n > 1 ? std::to_string(n) : std::string()) + ".frag";
        const bool named = std::any_of(demo.shaders.begin(), demo.shaders.end(),
                                       [&](const ShaderProgram* p) { return p->fragmentPath == path; });
        struct stat info;
        if (!named && stat(platformPath(path).c_str(), &info) != 0) return path;
    }
}

// Starts from the built-in vertex shader (the program's own copy when
// resources\ lacks it) and a template that draws, so the first thing seen is
// a picture, not a compile error. Its text is on no disk yet: a file that
// appears under its name is offered, never taken unasked.
void addProgram(Window& w) {
    const char* const vertexPath = "resources\\default.vert";
    BuiltinShaderSources sources;
    const std::string vertex = sources.source(vertexPath);
    sources.reportCopies();
    ShaderProgram* program = w.demo->shaders.push_back(new ShaderProgram(
        vertexPath, vertex, untitledFragmentPath(*w.demo), newFragmentTemplate));
    recordEdit(w.editor, std::make_unique<Added<ShaderProgram>>(w.demo->shaders, program));
    w.picks.typed.insert(program);
    selectProgram(w, int(w.demo->shaders.size()) - 1);
}

// Where "Save" writes and "Load" reads the selected program.
void drawFilePaths(Window& w) {
    const ShaderProgram* program = selectedProgram(w);
    const std::string paths = "Files: " + program->vertexPath + " (vertex), " +
                              program->fragmentPath + " (fragment)";
    ImGui::TextUnformatted(paths.c_str());
}

void drawPicker(Window& w) {
    if (!ImGui::BeginCombo("Shader", selectedProgram(w)->fragmentPath.c_str())) return;
    for (size_t i = 0; i < w.demo->shaders.size(); ++i) {
        const bool isSelected = int(i) == w.state.selectedShader;
        // Paths may be empty or repeated: the row's index keeps its ID apart.
        ImGui::PushID(int(i));
        if (ImGui::Selectable(w.demo->shaders[i]->fragmentPath.c_str(), isSelected))
            selectProgram(w, int(i));
        if (isSelected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void drawRenameDialog(Window& w) {
    if (!ImGui::BeginPopupModal("Edit fragment shader filename", nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize))
        return;
    std::string& renameText = w.picks.renameText;
    if (renameText.empty()) renameText = selectedProgram(w)->fragmentPath;
    ImGui::InputText("Filename", &renameText);
    if (ImGui::Button("OK", ImVec2(120, 0))) {
        std::string& path = selectedProgram(w)->fragmentPath;
        std::string before = path;
        path = renameText;
        recordEdit(w.editor, fieldChange(path, std::move(before)));
        renameText.clear();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    // Cancel keeps the typed text for the next opening.
    if (ImGui::Button("Cancel", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// A text that already has a header is left alone. Adding one is an edit like
// any other: with "Auto recompile" ticked the program is rebuilt, so the
// picture follows the text. The header goes in front of the program's own
// source, which the field may show only in part (up to a NUL byte).
void addShaderToyHeader(Window& w) {
    ShaderProgram* program = selectedProgram(w);
    if (startsWithShaderToyHeader(program->fragmentSource.c_str())) return;
    std::string fragment = program->fragmentSource;
    program->fragmentSource = withShaderToyHeader(fragment);
    recordEdit(w.editor, std::make_unique<SourceChange>(*program, program->vertexSource,
                                                        std::move(fragment)));
    fillText(w.state, program->fragmentSource);
    w.picks.typed.insert(program);
    if (w.state.autoRecompile) w.gl.rebuild(*program);
}

void drawActions(Window& w) {
    ImGui::Checkbox("Auto recompile", &w.state.autoRecompile);
    ImGui::SameLine();
    if (!w.state.autoRecompile) {
        if (ImGui::Button("Compile")) w.gl.rebuild(*selectedProgram(w));
        ImGui::SameLine();
    }
    if (ImGui::Button("Load"))
        loadProgramFiles(w.editor, w.gl, *selectedProgram(w), LoadBuild::LogOnly);
    ImGui::SameLine();
    if (ImGui::Button("Save")) saveProgramFiles(w.editor, *selectedProgram(w));
    ImGui::SameLine();
    if (ImGui::Button("Add ShaderToy header")) addShaderToyHeader(w);
}

void drawErrors(Window& w) {
    ImGui::BeginChild("Errors", ImVec2(0, 64), true, 0);
    if (!w.picks.fileProblem.empty()) ImGui::TextUnformatted(w.picks.fileProblem.c_str());
    const std::string& log = w.gl.program(*selectedProgram(w)).compileLog;
    ImGui::TextUnformatted(log.data(), log.data() + log.size());
    ImGui::EndChild();
}

// Its own ID, so switching between a readable and a NUL-holding program never
// hands one field's edit state to the other.
void drawReadOnlySource(std::string& text) {
    ImGui::TextUnformatted(
        "Read-only: this source holds a NUL byte, so only the text before it is shown. "
        "It is kept and saved whole.");
    ImGui::InputTextMultiline("##source (read-only)", &text, ImVec2(-1, -1),
                              ImGuiInputTextFlags_ReadOnly);
}

// Typing goes into the program at once, as one undo step per burst.
void takeTyping(Window& w) {
    ShaderProgram* program = selectedProgram(w);
    std::string before = std::move(program->fragmentSource);
    program->fragmentSource = withoutByteOrderMark(w.state.sourceText);
    recordEdit(w.editor,
               std::make_unique<SourceChange>(*program, program->vertexSource, std::move(before)),
               program);
    w.picks.typed.insert(program);
    if (w.state.autoRecompile) w.gl.rebuild(*program);
}

void drawSource(Window& w) {
    std::string& text = w.state.sourceText;
    if (holdsNul(text)) return drawReadOnlySource(text);
    ImGui::PushID(w.state.fills);
    if (ImGui::InputTextMultiline("##source", &text, ImVec2(-1, -1),
                                  ImGuiInputTextFlags_AllowTabInput))
        takeTyping(w);
    ImGui::PopID();
}

// The selected program's file changed on disk while it holds typing.
void drawDiskChangeOffer(Window& w) {
    ShaderProgram* program = selectedProgram(w);
    if (!w.picks.changedOnDisk.count(program)) return;
    ImGui::TextUnformatted("Changed on disk:");
    ImGui::SameLine();
    if (ImGui::Button("Take the file"))
        loadProgramFiles(w.editor, w.gl, *program, LoadBuild::Rebuild);
    ImGui::SameLine();
    if (ImGui::Button("Keep my text")) w.picks.changedOnDisk.erase(program);
}

void drawEmptyDocument(Window& w) {
    ImGui::TextUnformatted("This document has no shader programs.");
    if (ImGui::Button("New")) addProgram(w);
}
}  // namespace

void refillShaderText(Editor& editor) { editor.forDocument().shaderEditor.filledProgram = nullptr; }

// Both files now hold the program's sources: they are no longer typing of
// its own, and the change on disk their write causes is no one else's.
void saveProgramFiles(Editor& editor, ShaderProgram& program) {
    ShaderEditorPicks& picks = editor.forDocument().shaderEditor;
    std::string problem;
    const bool saved = program.saveSources(&problem, &editor.forDocument().files);
    if (picks.filledProgram == &program) picks.fileProblem = std::move(problem);
    if (!saved) return;
    OwnWrites& own = editor.shaderEditor.savedFiles;
    own.wrote(FileWatcher::fileKey(program.vertexPath), program.vertexSource);
    own.wrote(FileWatcher::fileKey(program.fragmentPath), program.fragmentSource);
    picks.typed.erase(&program);
    picks.changedOnDisk.erase(&program);
}

void loadProgramFiles(Editor& editor, DocumentGl& gl, ShaderProgram& program, LoadBuild build) {
    ShaderEditorPicks& picks = editor.forDocument().shaderEditor;
    std::string vertex = program.vertexSource, fragment = program.fragmentSource;
    std::string problem;
    // A file that cannot be read keeps the typing in it.
    if (program.reloadSources(&problem, &editor.forDocument().files)) {
        picks.typed.erase(&program);
        picks.changedOnDisk.erase(&program);
    }
    recordEdit(editor,
               std::make_unique<SourceChange>(program, std::move(vertex), std::move(fragment)));
    if (picks.filledProgram == &program) {
        picks.fileProblem = std::move(problem);
        fillText(editor.shaderEditor, program.fragmentSource);
    }
    if (build == LoadBuild::Rebuild)
        gl.rebuild(program);
    else
        gl.compileOnly(program);
}

void drawShaderEditor(Session& session, Editor& editor) {
    if (!session.demo()) return;
    Window w{editor, editor.shaderEditor, editor.forDocument().shaderEditor, session.demo(),
             *session.gl()};
    if (w.demo->shaders.empty()) return drawEmptyDocument(w);
    followSelection(w);
    drawPicker(w);
    ImGui::SameLine();
    if (ImGui::Button("Name")) ImGui::OpenPopup("Edit fragment shader filename");
    drawRenameDialog(w);
    ImGui::SameLine();
    if (ImGui::Button("New")) addProgram(w);
    drawActions(w);
    drawFilePaths(w);
    drawDiskChangeOffer(w);
    drawErrors(w);
    drawSource(w);
}

// The editor's history and what an undo or redo must do beyond the document:
// objects taken out lose their GL side (made again on first use if they come
// back) and any window's pick of them, and a changed track starts playing.
#include "editor/EditorUndo.h"
#include <imgui.h>
#include "app/Music.h"
#include "app/Session.h"
#include "app/State.h"
#include "editor/EffectManager.h"
#include "editor/ShaderEditor.h"
#include "editor/TextureManager.h"
#include "render/DocumentGl.h"

namespace {

class EditorObserver : public UndoObserver {
public:
    void leaving(Effect& effect) override {
        if (session.gl()) session.gl()->forget(effect);
        forgetInEffectManager(effect);
    }
    void leaving(ShaderProgram& program) override {
        if (session.gl()) session.gl()->forget(program);
    }
    void leaving(Texture& texture) override {
        if (session.gl()) session.gl()->forget(texture);
        forgetInTextureManager(texture);
    }
    void musicChanged() override { startDocumentMusic(); }
    // The picture follows the text, as after an edit in the shader editor.
    void sourcesChanged(ShaderProgram& program) override {
        if (session.gl()) session.gl()->rebuild(program);
        refillShaderText();
    }
};

UndoHistory history;
EditorObserver observer;
bool edited = false;

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

void recordEdit(std::unique_ptr<UndoStep> step, const void* mergeKey) {
    history.record(std::move(step), mergeKey);
    edited = true;
}

void performEdit(std::unique_ptr<UndoStep> step) {
    if (!session.demo()) return;
    history.perform(std::move(step), *session.demo(), observer);
    edited = true;
}

void noteUnrecordedEdit() { edited = true; }

void undoEdit() {
    if (session.demo() && history.undo(*session.demo(), observer)) edited = true;
}

void redoEdit() {
    if (session.demo() && history.redo(*session.demo(), observer)) edited = true;
}

void endUndoFrame(bool textFieldHasKeyboard) {
    if (!ImGui::IsAnyItemActive()) history.seal();
    const ImGuiIO& io = ImGui::GetIO();
    if (textFieldHasKeyboard || !io.KeyCtrl || io.KeyAlt) return;
    if (pressed(ImGuiKey_Z))
        io.KeyShift ? redoEdit() : undoEdit();
    else if (pressed(ImGuiKey_Y) && !io.KeyShift)
        redoEdit();
}

bool takeDocumentEdited() {
    const bool was = edited;
    edited = false;
    return was;
}

bool documentEditUnderWay() { return history.editOpen(); }

void clearUndoHistory() { history.clear(); }

UndoHistory& editorUndoHistory() { return history; }

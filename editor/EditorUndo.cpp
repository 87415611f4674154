// The editor's history and what an undo or redo must do beyond the document:
// objects taken out lose their GL side (made again on first use if they come
// back) and any window's pick of them, a changed track starts playing, and
// changed sources are built and shown again.
#include "editor/EditorUndo.h"
#include <imgui.h>
#include "app/Playback.h"
#include "app/Session.h"
#include "editor/EffectManager.h"
#include "editor/ShaderEditor.h"
#include "editor/TextureManager.h"
#include "render/DocumentGl.h"

namespace {

class EditorObserver : public UndoObserver {
public:
    EditorObserver(Session& session, Playback* playback)
        : session_(session), playback_(playback) {}

    void leaving(Effect& effect) override {
        if (session_.gl()) session_.gl()->forget(effect);
        forgetInEffectManager(effect);
    }
    void leaving(ShaderProgram& program) override {
        if (session_.gl()) session_.gl()->forget(program);
    }
    void leaving(Texture& texture) override {
        if (session_.gl()) session_.gl()->forget(texture);
        forgetInTextureManager(texture);
    }
    void musicChanged() override {
        if (playback_) startDocumentMusic(*playback_, session_);
    }
    // The picture follows the text, as after an edit in the shader editor.
    void sourcesChanged(ShaderProgram& program) override {
        if (session_.gl()) session_.gl()->rebuild(program);
        refillShaderText();
    }

private:
    Session& session_;
    Playback* playback_;
};

UndoHistory history;
bool edited = false;

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

void recordEdit(std::unique_ptr<UndoStep> step, const void* mergeKey) {
    history.record(std::move(step), mergeKey);
    edited = true;
}

void performEdit(Session& session, std::unique_ptr<UndoStep> step) {
    if (!session.demo()) return;
    EditorObserver observer(session, nullptr);
    history.perform(std::move(step), *session.demo(), observer);
    edited = true;
}

void noteUnrecordedEdit() { edited = true; }

void undoEdit(Session& session, Playback& playback) {
    EditorObserver observer(session, &playback);
    if (session.demo() && history.undo(*session.demo(), observer)) edited = true;
}

void redoEdit(Session& session, Playback& playback) {
    EditorObserver observer(session, &playback);
    if (session.demo() && history.redo(*session.demo(), observer)) edited = true;
}

void endUndoFrame(Session& session, Playback& playback, bool textFieldHasKeyboard) {
    if (!ImGui::IsAnyItemActive()) history.seal();
    const ImGuiIO& io = ImGui::GetIO();
    if (textFieldHasKeyboard || !io.KeyCtrl || io.KeyAlt) return;
    if (pressed(ImGuiKey_Z)) {
        if (io.KeyShift)
            redoEdit(session, playback);
        else
            undoEdit(session, playback);
    } else if (pressed(ImGuiKey_Y) && !io.KeyShift) {
        redoEdit(session, playback);
    }
}

bool takeDocumentEdited() {
    const bool was = edited;
    edited = false;
    return was;
}

bool documentEditUnderWay() { return history.editOpen(); }

void clearUndoHistory() { history.clear(); }

UndoHistory& editorUndoHistory() { return history; }

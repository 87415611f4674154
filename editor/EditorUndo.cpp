// The editor's history and what an undo or redo must do beyond the document:
// objects taken out lose their GL side (made again on first use if they come
// back) and any window's pick of them, a changed track starts playing, and
// changed sources are built and shown again.
#include "editor/EditorUndo.h"
#include <imgui.h>
#include "app/Playback.h"
#include "app/Session.h"
#include "document/Texture.h"
#include "editor/Editor.h"
#include "editor/EffectManager.h"
#include "editor/ShaderEditor.h"
#include "editor/TextureManager.h"
#include "render/DocumentGl.h"

namespace {

class EditorObserver : public UndoObserver {
public:
    EditorObserver(Editor& editor, Session& session, Playback* playback)
        : editor_(editor), session_(session), playback_(playback) {}

    void leaving(Effect& effect) override {
        if (session_.gl()) session_.gl()->forget(effect);
        forgetInEffectManager(editor_, effect);
    }
    void leaving(ShaderProgram& program) override {
        if (session_.gl()) session_.gl()->forget(program);
    }
    void leaving(Texture& texture) override {
        if (session_.gl()) session_.gl()->forget(texture);
        forgetInTextureManager(editor_, texture);
    }
    void musicChanged() override {
        if (playback_) startDocumentMusic(*playback_, session_);
    }
    // The picture follows the text, as after an edit in the shader editor.
    void sourcesChanged(ShaderProgram& program) override {
        if (session_.gl()) session_.gl()->rebuild(program);
        refillShaderText(editor_);
    }
    // Kept under its GL name; an image that no longer fits is decoded again
    // at its next use, which reports why it does not.
    void imageChanged(Texture& texture) override {
        DocumentGl* gl = session_.gl();
        if (gl && !gl->replaceImage(texture, *texture.image).empty()) gl->forget(texture);
    }

private:
    Editor& editor_;
    Session& session_;
    Playback* playback_;
};

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

DocumentEdits& edits(Editor& editor) { return editor.forDocument().edits; }

void noteEdit(Editor& editor) {
    edits(editor).edited = true;
    ++edits(editor).revision;
}

}  // namespace

void recordEdit(Editor& editor, std::unique_ptr<UndoStep> step, const void* mergeKey) {
    edits(editor).history.record(std::move(step), mergeKey);
    noteEdit(editor);
}

void performEdit(Editor& editor, Session& session, std::unique_ptr<UndoStep> step) {
    if (!session.demo()) return;
    EditorObserver observer(editor, session, nullptr);
    edits(editor).history.perform(std::move(step), *session.demo(), observer);
    noteEdit(editor);
}

void undoEdit(Editor& editor, Session& session, Playback& playback) {
    EditorObserver observer(editor, session, &playback);
    if (session.demo() && edits(editor).history.undo(*session.demo(), observer))
        noteEdit(editor);
}

void redoEdit(Editor& editor, Session& session, Playback& playback) {
    EditorObserver observer(editor, session, &playback);
    if (session.demo() && edits(editor).history.redo(*session.demo(), observer))
        noteEdit(editor);
}

void endUndoFrame(Editor& editor, Session& session, Playback& playback,
                  bool textFieldHasKeyboard) {
    if (!ImGui::IsAnyItemActive()) edits(editor).history.seal();
    const ImGuiIO& io = ImGui::GetIO();
    if (textFieldHasKeyboard || !io.KeyCtrl || io.KeyAlt) return;
    if (pressed(ImGuiKey_Z)) {
        if (io.KeyShift)
            redoEdit(editor, session, playback);
        else
            undoEdit(editor, session, playback);
    } else if (pressed(ImGuiKey_Y) && !io.KeyShift) {
        redoEdit(editor, session, playback);
    }
}

bool takeDocumentEdited(Editor& editor) {
    const bool was = edits(editor).edited;
    edits(editor).edited = false;
    return was;
}

bool documentEditUnderWay(Editor& editor) { return edits(editor).history.editOpen(); }

// One notification, every window: a window added to the editor adds its
// reset here.
#include "editor/EditorReset.h"
#include "app/Session.h"
#include "editor/EditorUndo.h"
#include "editor/EffectManager.h"
#include "editor/EventPopup.h"
#include "editor/ShaderEditor.h"
#include "editor/TextureManager.h"

void resetEditorWindows() {
    resetEffectManager();
    resetTextureManager();
    resetShaderEditor();
    resetEventPopup();
    // The steps refer to objects of the old document.
    clearUndoHistory();
}

void followReplacedDocuments(Session& session) { session.onReplaced(resetEditorWindows); }

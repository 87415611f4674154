// The body of the "Effect Manager" window, drawn between its Begin and End.
#pragma once

class Editor;
class Session;
struct Effect;

// What the window holds of the current document: the inspected effect, the
// effect picked to be added as an input, and the GL name typed to be added
// as a texture input.
struct EffectManagerState {
    Effect* selected = nullptr;
    Effect* pendingInput = nullptr;
    int newTextureId = 1;
};

void drawEffectManager(Session& session, Editor& editor);
// Drops the selection or the pending input effect when it is effect, which
// an undo or redo just took out of the document.
void forgetInEffectManager(Editor& editor, const Effect& effect);

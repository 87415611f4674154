// The body of the "Effect Manager" window, drawn between its Begin and End.
#pragma once

class Session;
struct Effect;

void drawEffectManager(Session& session);
// Drops the selection and the pending input effect: the document was replaced.
void resetEffectManager();
// Drops the selection or the pending input effect when it is effect, which
// an undo or redo just took out of the document.
void forgetInEffectManager(const Effect& effect);

// The body of the "Effect Manager" window, drawn between its Begin and End.
#pragma once

class Session;

void drawEffectManager(Session& session);
// Drops the selection and the pending input effect: the document was replaced.
void resetEffectManager();

// The body of the "Shader Editor" window, drawn between its Begin and End.
#pragma once

class Session;

void drawShaderEditor(Session& session);
// Refills the text from the new document at the next frame.
void resetShaderEditor();
// Fills the text from the selected program again at the next frame: its
// sources were changed from outside the text field (an undo).
void refillShaderText();

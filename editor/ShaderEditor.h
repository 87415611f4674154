// The body of the "Shader Editor" window, drawn between its Begin and End.
#pragma once

void drawShaderEditor();
// Refills the text from the new document at the next frame.
void resetShaderEditor();

// The body of the "Shader Editor" window, drawn between its Begin and End.
#pragma once

void drawShaderEditor();

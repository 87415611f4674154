// The "Shader Editor" window's body.
#include "editor/ShaderEditor.h"

void drawShaderEditor() {}

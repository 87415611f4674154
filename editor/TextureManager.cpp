// The "Texture Manager" window's body.
#include "editor/TextureManager.h"

void drawTextureManager() {}

// The body of the "Texture Manager" window, drawn between its Begin and End.
#pragma once

void drawTextureManager();
// Drops the pick: the document was replaced.
void resetTextureManager();

// The body of the "Texture Manager" window, drawn between its Begin and End.
#pragma once

void drawTextureManager();

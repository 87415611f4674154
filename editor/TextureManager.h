// The body of the "Texture Manager" window, drawn between its Begin and End.
#pragma once

class Session;

void drawTextureManager(Session& session);
// Drops the pick: the document was replaced.
void resetTextureManager();

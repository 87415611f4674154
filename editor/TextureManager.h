// The body of the "Texture Manager" window, drawn between its Begin and End.
#pragma once

class Session;
struct Texture;

void drawTextureManager(Session& session);
// Drops the pick: the document was replaced.
void resetTextureManager();
// Drops the pick when it is texture, which an undo or redo just took out of
// the document.
void forgetInTextureManager(const Texture& texture);

// The body of the "Texture Manager" window, drawn between its Begin and End.
#pragma once

class Editor;
class Session;
struct Texture;

// What the window holds of the current document: the pick (a position and a
// pointer) and the name typed into the image picker.
struct TextureManagerState {
    char imageFileName[1024] = {};
    int selectedIndex = 0;
    Texture* selected = nullptr;
};

void drawTextureManager(Session& session, Editor& editor);
// Drops the pick when it is texture, which an undo or redo just took out of
// the document.
void forgetInTextureManager(Editor& editor, const Texture& texture);

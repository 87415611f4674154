// The editor's windows besides the main one, in one table: each row names the
// window (its title, which is also its switch's label), where it opens the
// first time, the Editor flag that shows it, what draws its body and its
// window flags. The main window's row of switches, the View menu and the
// windows themselves are all made from that table, so a new window is one
// row in editor/WindowTable.cpp and the three cannot disagree.
#pragma once

class Editor;
class Playback;
class Session;

// What a window's body may read and change.
struct WindowInputs {
    Session& session;
    Playback& playback;
    Editor& editor;
};

// One check box per window, on as few lines as the window's width allows,
// so a narrow main window cuts none off.
void drawWindowSwitches(Editor& editor);
// After an item: the next one, width wide, goes on the same line if it fits
// there, else on a line of its own.
void sameLineIfFits(float width);
// The same switches, one per line, inside the open View menu.
void drawViewMenuSwitches(Editor& editor);
// Every window whose switch is set, each placed on first use; a close box
// clears the switch.
void drawEditorWindows(const WindowInputs& inputs);

// The editor laid over playback: the main window, the windows its switches
// open, the viewport and the main menu bar, drawn once per frame while the
// editor is shown.
#pragma once

// The whole editor for one frame, inside the GUI frame the loop opened.
void drawEditor();
// The contents of the "Viewport" window: the current effect, 16:9, flipped.
void drawViewportWindow();
